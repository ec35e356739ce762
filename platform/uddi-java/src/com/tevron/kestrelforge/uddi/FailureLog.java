package com.tevron.kestrelforge.uddi;

import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStreamWriter;
import java.io.Writer;
import java.nio.charset.StandardCharsets;

/**
 * The reasons of failed inquiries. A script only sees -1, so each failure's text is appended
 * as one line to the file that the environment variable KF_UDDI_LOG names, when it is set.
 */
final class FailureLog {
    private static final String FILE = System.getenv("KF_UDDI_LOG");
    private static boolean complained;

    private FailureLog() {}

    /** Records the failure of one operation and gives the exception back to be thrown. */
    static Exception record(String operation, Exception e) {
        if (FILE == null || FILE.isEmpty()) return e;
        String message = e.getMessage();
        String line = operation + ": " + e.getClass().getSimpleName()
                + (message == null || message.isEmpty() ? "" : ": " + message);
        synchronized (FailureLog.class) {
            try (Writer out = new OutputStreamWriter(new FileOutputStream(FILE, true),
                         StandardCharsets.UTF_8)) {
                out.write(line.replace('\n', ' ').replace('\r', ' ') + "\n");
            } catch (IOException io) {
                // The log is a diagnostic and must not change the result; say it once.
                if (!complained) {
                    complained = true;
                    System.err.println("UDDI failure log " + FILE + " cannot be written: "
                            + io.getMessage());
                }
            }
        }
        return e;
    }
}
