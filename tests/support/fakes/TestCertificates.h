#pragma once
#include <QString>

// A throw-away certificate authority and a server certificate for 127.0.0.1
// and localhost, made once per test program with the openssl tool, so the
// fakes can speak TLS and the clients can verify them (through their extra CA
// file) the way they verify real peers.
struct TestCertificates {
    QString caFile;   // PEM, the authority to trust
    QString certFile; // PEM, the server's certificate
    QString keyFile;  // PEM, the server's private key
    QString error;    // why they could not be made (empty when ready)
    bool ok() const { return error.isEmpty(); }

    static const TestCertificates& instance();
};
