import com.sun.net.httpserver.HttpExchange;
import com.sun.net.httpserver.HttpServer;
import java.io.IOException;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;

/**
 * A quote service with canned answers for examples/soap/quotes.kfs: getQuote and describe
 * (rpc style, namespace urn:example-quotes) at /axis/services/QuoteService on loopback.
 *
 *   java QuoteServer.java [port [port-file]]     (default port 8080; 0 takes a free one)
 *
 * It prints the address it serves, writes the port to port-file when one is named, and
 * runs until it is stopped. The symbol "FAIL" gets a SOAP fault.
 */
public final class QuoteServer {
    private QuoteServer() {}

    public static void main(String[] args) throws IOException {
        int port = args.length > 0 ? Integer.parseInt(args[0]) : 8080;
        HttpServer server = HttpServer.create(
                new InetSocketAddress(InetAddress.getLoopbackAddress(), port), 0);
        server.createContext("/axis/services/QuoteService", QuoteServer::answer);
        server.start();
        port = server.getAddress().getPort();
        if (args.length > 1) Files.writeString(Path.of(args[1]), Integer.toString(port));
        System.out.println("quote service on http://localhost:" + port
                + "/axis/services/QuoteService");
    }

    private static void answer(HttpExchange exchange) throws IOException {
        String request = new String(exchange.getRequestBody().readAllBytes(), StandardCharsets.UTF_8);
        String symbol = text(request, "symbol");
        String body;
        int status = 200;
        if (symbol.equals("FAIL")) {
            status = 500;
            body = "<soapenv:Fault><faultcode>soapenv:Server</faultcode>"
                    + "<faultstring>no quote for FAIL</faultstring>"
                    + "<detail><message>the example server refuses this symbol</message></detail>"
                    + "</soapenv:Fault>";
        } else if (request.contains("getQuote")) {
            body = "<ns1:getQuoteResponse xmlns:ns1=\"urn:example-quotes\">"
                    + "<getQuoteReturn xsi:type=\"xsd:string\">" + symbol + " 42.17</getQuoteReturn>"
                    + "</ns1:getQuoteResponse>";
        } else {
            body = "<ns1:describeResponse xmlns:ns1=\"urn:example-quotes\">"
                    + "<describeReturn xsi:type=\"xsd:string\">" + symbol + " Kestrel Holdings</describeReturn>"
                    + "<market xsi:type=\"xsd:string\">XKFE</market>"
                    + "</ns1:describeResponse>";
        }
        byte[] answer = ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                + "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\""
                + " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
                + " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                + "<soapenv:Body>" + body + "</soapenv:Body></soapenv:Envelope>")
                .getBytes(StandardCharsets.UTF_8);
        exchange.getResponseHeaders().set("Content-Type", "text/xml; charset=utf-8");
        exchange.sendResponseHeaders(status, answer.length);
        try (OutputStream out = exchange.getResponseBody()) {
            out.write(answer);
        }
    }

    /** The text of the first element whose name ends in the given name, or "". */
    private static String text(String xml, String name) {
        int open = xml.indexOf(name);
        while (open > 0 && xml.charAt(open - 1) != '<' && xml.charAt(open - 1) != ':') {
            open = xml.indexOf(name, open + 1);
        }
        if (open < 0) return "";
        int start = xml.indexOf('>', open) + 1;
        int end = xml.indexOf('<', start);
        return start > 0 && end > start ? xml.substring(start, end) : "";
    }
}
