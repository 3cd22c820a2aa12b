#pragma once
// NF-e of a shop of the chain on the test database: the emitting shop with
// its manager group and sealed password, the software house of the
// properties, three kinds of recipient (a customer, a contributor company,
// another shop of the chain), the sale and return CFOPs with their taxes,
// and notes built from small item lists.
#include "IveloTest.h"
#include "platform/db/Currency.h"

#include <QList>
#include <QString>

class NFeTest : public IveloTest {
protected:
    static inline const QDateTime Agora{QDate(2026, 3, 10), QTime(10, 0)};
    static inline const QString SenhaLoja = QStringLiteral("s3nh@ da loja");
    // A valid access key (the one a return refers to).
    static inline const QString ChaveReferenciada =
            QStringLiteral("35260311222333000181550010000001231000001239");

    void SetUp() override;

    struct Item {
        QString referencia;
        QString descricao;
        QString quantidade; // decimal text: "2", "1.5"
        QString preco;
        QString desconto = QStringLiteral("0");
        QString frete = QStringLiteral("0");
        QString outros = QStringLiteral("0");
        QString aliqICMS = QStringLiteral("0");
        QString vlICMS = QStringLiteral("0");
        QVariant baseICMS = {}; // stored base (returns)
        QVariant modBCST = {};
        QString vBCST = QStringLiteral("0");
        QString vICMSST = QStringLiteral("0");
        QString aliqIPI = QStringLiteral("0");
        QString vlIPI = QStringLiteral("0");
    };
    // A note of the shop to `destinatario` under the CFOP, with its items
    // numbered in order; returns idNFe.
    int nota(int destinatario, int idCFOP, const QList<Item>& itens,
             const QString& cdNFe = QStringLiteral("123"), int idTipoForma = 1,
             int idModalidadeFrete = 6, const QString& frete = QStringLiteral("0"),
             const QString& total = QStringLiteral("100"));
    int pessoaJuridica(const QString& fantasia, const QString& razao, const QString& cnpj);

    int rua = 0;
    int pjLoja = 0;
    int loja = 0;
    int outraLoja = 0;
    int pjOutraLoja = 0;
    int cliente = 0;       // natural person, no taxpayer kind
    int empresa = 0;       // contributor company with a state registration
    int cfopVenda = 261;   // 5102
    int cfopDevolucao = 0; // 5202
    int produtos = 0;
};
