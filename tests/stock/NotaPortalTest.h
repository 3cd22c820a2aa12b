#pragma once
// Supplier-note tests that keep files on the maker's portal: a fake portal
// over HTTPS whose certificate the program trusts, reached with the portal
// account, and serving the public attachments folder. Each test gives the
// portal its own handler.
#include "AmbienteTeste.h"
#include "StockTest.h"
#include "core/Local.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/TestCertificates.h"

#include <QTemporaryDir>

class NotaPortalTest : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(TestCertificates::instance().ok())
                << TestCertificates::instance().error.toStdString();
        ASSERT_TRUE(portal.listening()) << portal.error().toStdString();
        ambiente("IVELO_WEBSERVER", portal.baseUrl().toUtf8());
        ambiente("IVELO_EXTRACAFILE", TestCertificates::instance().caFile.toUtf8());
        ambiente("IVELO_ALLOWPLAINHTTP", "0");
        ambiente("IVELO_PORTALUSER", "portal-notas");
        ambiente("IVELO_PORTALPASSWORD", "segredo-do-portal");
        ambiente("IVELO_NETTIMEOUT", "20");
        Local->DiretorioAnexos = portal.url(QStringLiteral("/ArquivosAnexados/Dexmora/"));
    }
    void ambiente(const char* nome, const QByteArray& valor) { m_ambiente.define(nome, valor); }

    fakes::FakeHttpServer portal{TestCertificates::instance()};
    QTemporaryDir pasta;

private:
    AmbienteTeste m_ambiente;
};
