#pragma once
// The receivables book of the reports (ContasReceberTest) with what a
// statement rewritten to read less must still answer the same for: an
// agreement that replaced open instalments, a cancelled sale, a company as
// customer, a sale without a customer, an instalment paid with two methods,
// each written by the ledger's own writers.
//
//  sale  date   shop    customer       instalments (due, value)
//  s11   03/03  RECEBER c1 CARLA       10/04 90, 10/05 90, replaced by an
//                                      agreement: 30/04 90, 30/05 90
//  s12   04/03  RECEBER c7 EMPRESA     01/03 120, 01/04 120; the sale cancelled
//  s13   06/03  SUL     (none)         01/03 45
//  s14   07/03  RECEBER c2 DANIEL      10/03 80 paid with cash 50 and card 30,
//                                      10/04 80
#include "ContasReceberTest.h"
#include "core/Local.h"
#include "receivables/agreements/Acordos.h"

class CarteiraTest : public ContasReceberTest {
protected:
    void SetUp() override {
        ContasReceberTest::SetUp();
        if (HasFatalFailure()) return;
        Local->nmLogin = QStringLiteral("caixa1");

        s11 = vendaEm(QDate(2026, 3, 3), loja, c1, ana);
        const QList<qint64> substituidas{parcela(s11, QDate(2026, 4, 10), QStringLiteral("90.00")),
                                         parcela(s11, QDate(2026, 5, 10), QStringLiteral("90.00"))};
        recebiveis::AcordoNovo a;
        a.idVenda = s11;
        a.idFuncionario = ana;
        a.idUsuarioGrava = Local->idUsuario;
        a.dtAcordo = Agora.date();
        a.vlOriginal = Currency::fromInt(180);
        a.nmLogin = Local->nmLogin;
        QList<recebiveis::ParcelaAcordo> novas;
        for (const recebiveis::ParcelaPlanejada& p :
             recebiveis::PlanejaParcelas(Currency::fromInt(180), 2, QDate(2026, 4, 30)))
            novas << recebiveis::ParcelaAcordo{carne, p.cdReferencia, p.dtVencimento, p.vlFatura,
                                               loja};
        acordo = recebiveis::GravaAcordoValor(conn(), a, novas, substituidas);

        c7 = scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica, "
                                   "idLogradouro, nnEndereco) "
                                   "SELECT 'EMPRESA', 0, idLogradouro, '200' FROM tbgPessoa "
                                   "WHERE idPessoa = :c RETURNING idPessoa"),
                    {{QStringLiteral("c"), c1}})
                     .toInt();
        exec(QStringLiteral("INSERT INTO tbgPessoaJuridica (idPessoa, cdCNPJ, nmRazaoSocial) "
                            "VALUES (:p, '11222333000181', 'EMPRESA LTDA')"),
             {{QStringLiteral("p"), c7}});
        s12 = vendaEm(QDate(2026, 3, 4), loja, c7, beto);
        parcela(s12, QDate(2026, 3, 1), QStringLiteral("120.00"));
        parcela(s12, QDate(2026, 4, 1), QStringLiteral("120.00"));
        if (!Local->AlteraStatusFinanceiro(3, s12, true))
            ADD_FAILURE() << "the sale was not cancelled";

        s13 = scalar(QStringLiteral("INSERT INTO tbgVenda (cdVenda, dtVenda, idLoja, idVendedor) "
                                    "VALUES (nextval('sq_cdvenda'), :d, :l, :v) RETURNING idVenda"),
                     {{QStringLiteral("d"), QDateTime(QDate(2026, 3, 6), QTime(11, 30))},
                      {QStringLiteral("l"), lojaSul},
                      {QStringLiteral("v"), beto}})
                      .toInt();
        parcela(s13, QDate(2026, 3, 1), QStringLiteral("45.00"));

        s14 = vendaEm(QDate(2026, 3, 7), loja, c2, ana);
        const int pagaDuas = parcela(s14, QDate(2026, 3, 10), QStringLiteral("80.00"));
        parcela(s14, QDate(2026, 4, 10), QStringLiteral("80.00"));
        recebiveis::ParcelaBaixa p;
        p.idFatura = pagaDuas;
        p.vlPago = Currency::fromInt(80);
        recebiveis::FormaRecebida emDinheiro{dinheiro, Currency::fromInt(50), {}, {}};
        recebiveis::FormaRecebida noCartao{cartao, Currency::fromInt(30), QStringLiteral("A1"),
                                           QStringLiteral("N1")};
        recebiveis::Baixa b = baixa();
        // Paid before the grace ended, at the instalment's face value.
        b.dtPago = QDateTime(QDate(2026, 3, 12), QTime(9, 0));
        setClock(b.dtPago);
        recebiveis::BaixaParcelasVariasFormas(conn(), b, {p}, {emDinheiro, noCartao});
        setClock(Agora);
    }

    // Every sale and duplicata of the book.
    QList<int> vendas() const {
        return {s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12, s13, s14};
    }
    QList<int> duplicatas() const { return {d1, d2}; }

    int s11 = 0, s12 = 0, s13 = 0, s14 = 0, c7 = 0;
    qint64 acordo = 0;
};
