package com.broken;

/** The home of Reach. */
public interface ReachHome {
    Reach create();
}
