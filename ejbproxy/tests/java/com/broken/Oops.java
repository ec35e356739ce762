package com.broken;

public class Oops extends Exception {
}
