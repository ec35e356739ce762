package com.habits;

import java.io.IOException;

/** Type variables in throws lists: the class's, the method's, a chain of bounds. */
public class Thrower<X extends Exception> {
    public void fail() throws X {}

    public <Y extends X> void failHarder() throws Y, IOException {}

    public <Z extends RuntimeException, W extends Z> W pass(W w) throws Z {
        return w;
    }

    public class Inner {
        public void relay() throws X {}
    }
}
