package com.broken;

public class Cell {
    public volatile int count;
    public transient String label;
}
