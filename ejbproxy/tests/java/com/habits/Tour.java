package com.habits;

/**
 * A bean that reaches one class per habit of javap's text: a record, sealed classes, an
 * enum, an interface with default and static methods, a bridge method, varargs, a nested
 * generic head, wildcard arrays and thrown type variables.
 */
public interface Tour {
    Point point();

    Shape shape();

    Mode mode();

    Greeter greeter();

    Named named();

    Sums sums();

    Tree<String>.Node<Integer> node();

    Wild wild();

    Thrower<Fault> thrower();

    Tree<Fault>.Node<Fault>.Leaf leaf();
}
