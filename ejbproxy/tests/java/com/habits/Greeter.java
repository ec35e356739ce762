package com.habits;

/** Default, static and abstract interface methods. */
public interface Greeter {
    String name();

    default String greet(String... others) {
        return "hello " + name() + others.length;
    }

    static Greeter of(String name) {
        return () -> name;
    }

    default double half(double d) {
        return d / 2;
    }
}
