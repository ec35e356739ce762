package com.broken;

/** The home of Habits. */
public interface HabitsHome {
    Habits create();
}
