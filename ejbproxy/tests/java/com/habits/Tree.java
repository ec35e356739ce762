package com.habits;

import java.util.Map;

/** Nested generic heads: inner classes of generic classes, throwing outer variables. */
public class Tree<K> {
    public class Node<V> implements Map.Entry<K, V> {
        public K getKey() {
            return null;
        }

        public V getValue() {
            return null;
        }

        public V setValue(V value) {
            return value;
        }

        public class Leaf extends Tree<V>.Node<K> {
            public Leaf(Tree<V> tree) {
                tree.super();
            }
        }
    }

    public static class Branch<E extends Exception> extends Tree<E> {
        public class Twig {
            public void snap() throws E {}
        }
    }
}
