#pragma once
// Sales on the test database: two shops the user works in and one it does
// not, a registered customer with an address and a phone, a seller, and the
// server clock at 10:00 of a fixed day.
#include "PersonsTest.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/TButtonedEdit.h"
#include "sales/VendaCliente.h"
#include "sales/ufrmVendaProdutos.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

class VendaTest : public PersonsTest {
protected:
    static inline const QDateTime Agora{QDate(2026, 3, 10), QTime(10, 0)};

    void SetUp() override {
        PersonsTest::SetUp();
        if (HasFatalFailure()) return;
        setClock(Agora);
        // Refusals and notices are asserted by their texts.
        dialogs->allowUnscriptedMessages = true;
        const int campinas = cidade(QStringLiteral("Campinas"));
        rua = logradouro(QStringLiteral("Rua das Flores"),
                         bairro(QStringLiteral("Centro"), campinas), QStringLiteral("13010000"));
        loja1 = loja(1, QStringLiteral("LOJA CENTRO"), 3);
        loja2 = loja(2, QStringLiteral("LOJA SHOPPING"), 3);
        loja3 = loja(3, QStringLiteral("LOJA DE OUTRA REGIÃO"), 3);
        usuario({});
        vendedor = Local->idUsuario;
        cliente = clienteComEndereco(QStringLiteral("MARIA DAS DORES"), cpf(101));
    }

    int loja(int codigo, const QString& nome, int diasRetroativos) {
        return scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja, QtdDiasRetroativoVenda) "
                                     "VALUES (:c, :n, :d) RETURNING idLoja"),
                      {{QStringLiteral("c"), codigo},
                       {QStringLiteral("n"), nome},
                       {QStringLiteral("d"), diasRetroativos}})
                .toInt();
    }

    // Logs a new user in with these operation codes, working in shops 1 and 2,
    // at shop 1, logged in at the server's current time. Every user of these
    // tests may sell ("VENDAS", which lets a product without stock control go
    // below zero) and generate a sale's invoices.
    void usuario(const QList<int>& codigos) {
        logaCom(QList<int>(codigos) << 100000042 << 100000098);
        for (int l : {loja1, loja2})
            exec(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"),
                 {{QStringLiteral("u"), Local->idUsuario}, {QStringLiteral("l"), l}});
        Local->idLoja = loja1;
        Local->nmLoja = QStringLiteral("LOJA CENTRO");
        Local->dtServidor = Agora;
    }

    // A natural person with a phone and an address, aged 40.
    int clienteComEndereco(const QString& nome, const QString& cdCPF) {
        const int id = pessoaFisica(nome, cdCPF, QDate(1986, 1, 15));
        exec(QStringLiteral("UPDATE tbgPessoa SET cdTelefoneC1 = '19999998888', idLogradouro = :r, "
                            "nnEndereco = '45' WHERE idPessoa = :p"),
             {{QStringLiteral("r"), rua}, {QStringLiteral("p"), id}});
        return id;
    }

    // A sale written straight to the table; returns its key.
    int vendaDireta(int idLoja, int idPessoa, const QDateTime& data = Agora, int status = 1,
                    const QString& favorecido = {}) {
        return scalar(QStringLiteral("INSERT INTO tbgVenda (cdVenda, flPessoaFisica, dtVenda, "
                                     "idPessoa, idLoja, idVendedor, "
                                     "idStatusFinanceiro, nmFavorecido) "
                                     "VALUES (nextval('sq_cdvenda'), 1, :d, :p, :l, :v, :s, :f) "
                                     "RETURNING idVenda"),
                      {{QStringLiteral("d"), data},
                       {QStringLiteral("p"), idPessoa},
                       {QStringLiteral("l"), idLoja},
                       {QStringLiteral("v"), vendedor},
                       {QStringLiteral("s"), status},
                       {QStringLiteral("f"),
                        favorecido.isEmpty() ? QVariant() : QVariant(favorecido)}})
                .toInt();
    }

    QVariant campoVenda(int idVenda, const QString& coluna) {
        // Column names here are the tests' own constants.
        return scalar(QStringLiteral("SELECT %1 FROM tbgVenda WHERE idVenda = :id").arg(coluna),
                      {{QStringLiteral("id"), idVenda}});
    }

    QStringList eventos(int idVenda) {
        QStringList out;
        const db::ResultSet r =
                conn().execute(QStringLiteral("SELECT idTipoEvento, dsEvento FROM tbgEventoVenda "
                                              "WHERE idVenda = :v ORDER BY idEventoVenda"),
                               [&] {
                                   db::Params p;
                                   p.ParamByName(QStringLiteral("v")).Value = idVenda;
                                   return p;
                               }());
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.cell(i, 0).toString() + QStringLiteral(": ") + r.cell(i, 1).toString();
        return out;
    }

    // A new sale on the details page, the customer found by CPF and the seller chosen.
    void novaVenda(TfrmVendaProdutos& f, const QString& cdCPF) {
        f.show();
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
        ASSERT_EQ(f.Op, TOperacao::i);
        f.pgcCliente->edtCPF->setText(cdCPF);
        f.pgcCliente->BuscaCPF();
        escolhe(f.cmbVendedor, vendedor);
    }

    void grava(TfrmVendaProdutos& f) { QTest::mouseClick(f.tbtGrava, Qt::LeftButton); }

    // Shows the sale on the details page.
    void mostra(TfrmVendaProdutos& f, int idVenda) {
        f.show();
        ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idVenda"), idVenda));
        f.PGC->setCurrentWidget(f.tbsDados);
    }

    int rua = 0;
    int loja1 = 0, loja2 = 0, loja3 = 0;
    int vendedor = 0;
    int cliente = 0;
};
