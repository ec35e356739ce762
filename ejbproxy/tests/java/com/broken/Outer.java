package com.broken;

public class Outer<E extends Oops> {
    public class Inner {
        public void fail() throws E {
        }
    }
}
