package com.habits;

import java.util.List;
import java.util.Map;

/** Wildcards over arrays, in fields, results and parameters. */
public class Wild {
    public List<? extends Number[]> numbers;
    public Map<String, ? super int[][]>[] maps;

    public List<? super String[]>[] lists(List<?>[]... all) {
        return null;
    }
}
