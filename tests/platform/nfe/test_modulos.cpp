#include "platform/nfe/AssinaturaNFe.h"

#include <gtest/gtest.h>

namespace {

// The signature check is a module beside the executable: it loads, starts
// the XML-security library, and answers with its own verdicts.
TEST(Modulos, TheSignatureCheckLoadsFromBesideTheExecutableAndAnswers) {
    ASSERT_TRUE(IniciaSegurancaXml());
    struct Caso {
        const char* nome;
        QByteArray xml;
        QString motivo;
    };
    const Caso casos[] = {
            {"not XML", QByteArrayLiteral("isto nao e xml"),
             QStringLiteral("O arquivo não é um XML válido.")},
            {"XML without a note", QByteArrayLiteral("<nfeProc/>"),
             QStringLiteral("O arquivo não é uma NF-e (sem infNFe).")},
            {"a note without a signature",
             QByteArrayLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe><infNFe "
                               "Id=\"NFe1\"/></NFe></nfeProc>"),
             QStringLiteral("A NF-e não está assinada.")},
    };
    for (const Caso& c : casos) {
        const VerificacaoNFe v = VerificaNFe(c.xml, QString());
        EXPECT_FALSE(v.valida) << c.nome;
        EXPECT_EQ(v.motivo, c.motivo) << c.nome;
    }
}

} // namespace
