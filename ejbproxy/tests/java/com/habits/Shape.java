package com.habits;

/** A sealed interface with its permitted classes. */
public sealed interface Shape permits Circle, Square {
    double area();
}
