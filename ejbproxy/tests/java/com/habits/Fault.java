package com.habits;

/** The exception the fixtures throw through type variables. */
public class Fault extends Exception {
}
