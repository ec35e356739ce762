package com.habits;

/** A non-sealed permitted class. */
public non-sealed class Square implements Shape, Comparable<Square> {
    public volatile double side;
    public transient int hash;

    public double area() {
        return side * side;
    }

    public int compareTo(Square other) { // with its bridge compareTo(Object)
        return Double.compare(side, other.side);
    }
}
