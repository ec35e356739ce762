package com.habits;

/** An enum with a constant body and an abstract method. */
public enum Mode {
    FAST {
        public int speed() {
            return 2;
        }
    },
    SLOW {
        public int speed() {
            return 1;
        }
    };

    public abstract int speed();
}
