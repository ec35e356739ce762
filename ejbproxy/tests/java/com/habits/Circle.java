package com.habits;

/** A final permitted class. */
public final class Circle implements Shape {
    public double radius;

    public double area() {
        return Math.PI * radius * radius;
    }
}
