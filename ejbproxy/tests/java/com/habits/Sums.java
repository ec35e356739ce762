package com.habits;

import java.util.List;

/** Varargs in every position and arrays of every depth. */
public abstract class Sums {
    public static int sum(int... values) {
        return values.length;
    }

    public static <T extends Comparable<? super T>> T max(T first, T... rest) {
        return first;
    }

    public native long[][] grid(List<int[]>[] lists, String[]... names);

    public abstract Object[] items();
}
