package com.habits;

/** A record: its accessors, its canonical constructor and the generated methods. */
public record Point(int x, long[] ys, String name) {
    public static final Point ORIGIN = new Point(0, new long[0], "origin");

    public Point {
        ys = ys.clone();
    }

    public static Point of(int x) {
        return new Point(x, new long[0], "");
    }
}
