package com.broken;

import java.util.function.Supplier;

public class Names implements Supplier<String[]> {
    public String[] get() {
        return new String[0];
    }
}
