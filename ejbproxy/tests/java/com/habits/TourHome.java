package com.habits;

/** The home of Tour. */
public interface TourHome {
    Tour create();
}
