#pragma once
// The delinquency book (InadimplenciaTest) with what the receivables reports
// need besides: a product on sale s2, and two duplicatas in LOJA RECEBER
// (2% a month after 5 days of grace):
//
//  dup  issued customer                instalments (due, value, paid)
//  d1   05/03  c2 DANIEL (JARDIM)      15/02 200 paid 25/03, 15/03 200
//  d2   01/02  c6 hostile text         03/02 150
//
// c6 lives in SÃO JOÃO (district VILA ÁGUA) and every text of it is hostile
// to a ";" file: separators, quotes, line breaks and formula prefixes.
#include "InadimplenciaTest.h"
#include "core/FiltroRelatorio.h"

#include <QListWidget>

class ContasReceberTest : public InadimplenciaTest {
protected:
    void SetUp() override {
        InadimplenciaTest::SetUp();
        if (HasFatalFailure()) return;
        const int produto =
                scalar(QStringLiteral(
                               "INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, "
                               "vlVenda, idStatus) "
                               "VALUES ('P1', 'ARMACAO AZUL', 'P1', 100, 1) RETURNING idProduto"))
                        .toInt();
        const int pl =
                scalar(QStringLiteral("INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual) "
                                      "VALUES (:p, :l, 10) RETURNING idProdutoLoja"),
                       {{QStringLiteral("p"), produto}, {QStringLiteral("l"), loja}})
                        .toInt();
        exec(QStringLiteral("INSERT INTO tbgVendaProduto (idVenda, idProdutoLoja, qtProduto, "
                            "vlVenda) VALUES (:v, :p, 1, 100)"),
             {{QStringLiteral("v"), s2}, {QStringLiteral("p"), pl}});

        d1 = duplicataDe(c2, QDate(2026, 3, 5));
        const int paga1 =
                fatura(0, d1, QStringLiteral("1/2"), QDate(2026, 2, 15), QStringLiteral("200.00"));
        paga(paga1, QStringLiteral("200.00"));
        fatura(0, d1, QStringLiteral("2/2"), QDate(2026, 3, 15), QStringLiteral("200.00"));

        const int uf =
                scalar(QStringLiteral("SELECT idEstado FROM tbgEstado WHERE sgEstado = 'SP'"))
                        .toInt();
        saoJoao = scalar(QStringLiteral("INSERT INTO tbgCidade (nmCidade, idEstado) VALUES ('SÃO "
                                        "JOÃO', :e) RETURNING idCidade"),
                         {{QStringLiteral("e"), uf}})
                          .toInt();
        const int vila = criaBairro(saoJoao, QStringLiteral("VILA ÁGUA"));
        const int rua = scalar(QStringLiteral("INSERT INTO tbgLogradouro (idBairro, nmLogradouro) "
                                              "VALUES (:b, :n) RETURNING idLogradouro"),
                               {{QStringLiteral("b"), vila},
                                {QStringLiteral("n"), QStringLiteral("RUA \"A\"; B")}})
                                .toInt();
        c6 = criaCliente(QStringLiteral("=HYPERLINK(\"http://x\";\"y\")"), rua);
        exec(QStringLiteral("UPDATE tbgPessoa SET nnEndereco = '+55', dsComplemento = :c WHERE "
                            "idPessoa = :p"),
             {{QStringLiteral("c"), QStringLiteral("APTO 1\r\n@FUNDOS")},
              {QStringLiteral("p"), c6}});
        d2 = duplicataDe(c6, QDate(2026, 2, 1));
        fatura(0, d2, QStringLiteral("-1/1"), QDate(2026, 2, 3), QStringLiteral("150.00"));
    }

    // Lines one per row, so a failure prints them readably.
    static std::string texto(const QStringList& l) {
        return l.join(QLatin1Char('\n')).toStdString();
    }

    // Ticks the item of that key; fails the test when the list lacks it.
    static void marca(TListaFiltro* lista, int id) {
        for (int i = 0; i < lista->clb->count(); ++i)
            if (lista->clb->item(i)->data(Qt::UserRole).toInt() == id) {
                lista->clb->item(i)->setCheckState(Qt::Checked);
                return;
            }
        ADD_FAILURE() << lista->objectName().toStdString() << " has no item " << id;
    }

    int duplicataDe(int idCliente, const QDate& emissao) {
        return scalar(QStringLiteral("INSERT INTO finDuplicata (cdDuplicata, dtRegistro, "
                                     "dtEmissao, idPessoa, idLoja) "
                                     "VALUES (nextval('sq_cdduplicata'), :d, :e, :p, :l) RETURNING "
                                     "idDuplicata"),
                      {{QStringLiteral("d"), Agora},
                       {QStringLiteral("e"), emissao.startOfDay()},
                       {QStringLiteral("p"), idCliente},
                       {QStringLiteral("l"), loja}})
                .toInt();
    }

    int d1 = 0, d2 = 0, c6 = 0, saoJoao = 0;
};
