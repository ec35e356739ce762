package com.broken;

/**
 * A bean whose classes show javap habits that once failed a run: an array inside a type
 * argument of a class head, volatile and transient fields, and an inner class that throws
 * its enclosing class's type variable.
 */
public interface Habits {
    Names names();

    Cell cell();

    Outer<Oops>.Inner inner();
}
