package com.habits;

import java.util.function.Supplier;

/** A generic superclass: its bridge methods are public and synthetic. */
public class Named implements Supplier<String>, Comparable<Named> {
    public String get() {
        return "named";
    }

    public int compareTo(Named other) {
        return 0;
    }

    public synchronized Named self() {
        return this;
    }
}
