package com.broken;

import java.util.Comparator;
import java.util.Iterator;
import java.util.function.BiFunction;
import java.util.function.DoubleBinaryOperator;
import java.util.function.DoubleUnaryOperator;
import java.util.function.IntFunction;
import java.util.function.IntPredicate;
import java.util.function.LongUnaryOperator;
import java.util.function.Supplier;
import java.util.function.ToDoubleBiFunction;
import java.util.function.UnaryOperator;
import java.util.stream.BaseStream;

/**
 * A bean that reaches a few dozen JDK classes (generic signatures, varargs, arrays, nested and
 * functional types) before Gone, whose class is removed, ends the run: both javap runners over
 * real JDK classes at a size that runs in seconds.
 */
public interface Reach {
    Comparator<Part> order();

    Iterator<Part> parts(int... indexes);

    Part[] pick(Part first, Part... more);

    BiFunction<Part, Integer, Part[]> split();

    BaseStream<Part, ?> stream();

    Supplier<Part> supplier();

    DoubleUnaryOperator scale(double[] factors, LongUnaryOperator other);

    DoubleBinaryOperator combine(IntPredicate filter, IntFunction<Part> make);

    UnaryOperator<Part> copy();

    Iterable<Part> all();

    ToDoubleBiFunction<Part, Part> distance();

    Gone gone();
}
