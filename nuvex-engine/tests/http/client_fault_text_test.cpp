#include "nuvex-engine/http/client_fault_text.hpp"

#include <gtest/gtest.h>

#include "nuvex-engine/http/client/tls_config.hpp"

// Golden rows of the HTTP client's failure texts: each names its object and the next step.
namespace nuvex::engine::http {
namespace {

TEST(ClientFaultTexts, NameTheHostOrTheFileAndTheNextStep) {
  EXPECT_EQ(connection_refused_text("127.0.0.1:1"), "connection refused by 127.0.0.1:1");
  EXPECT_EQ(connection_refused_text("the proxy 127.0.0.1:3128"), "connection refused by the proxy 127.0.0.1:3128");
  EXPECT_EQ(cannot_connect_text("10.0.0.1:80", "No route to host"), "cannot connect to 10.0.0.1:80: No route to host");
  EXPECT_EQ(unknown_host_text("nosuch.invalid"), "unknown host nosuch.invalid");
  EXPECT_EQ(untrusted_certificate_text("127.0.0.1:8443", "self-signed certificate", "with --ca-file"),
            "the certificate of 127.0.0.1:8443 is not trusted (self-signed certificate); pass the server's "
            "certificate with --ca-file");
  EXPECT_EQ(untrusted_certificate_text("example.test:443", "certificate has expired", kDefaultTrustHint),
            "the certificate of example.test:443 is not trusted (certificate has expired); pass the server's "
            "certificate as a trusted CA file");
  EXPECT_EQ(ca_file_text("/etc/x.pem", "No such file or directory"),
            "cannot read the CA file /etc/x.pem: No such file or directory; give a readable file of PEM certificates");
  EXPECT_EQ(header_too_large_text("127.0.0.1:8080", 100 * 1024),
            "the response header from 127.0.0.1:8080 is larger than 100 KiB, the most a download accepts");
}

}  // namespace
}  // namespace nuvex::engine::http
