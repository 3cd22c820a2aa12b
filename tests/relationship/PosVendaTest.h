/*
 * Supplies helpers that build the rows a post-sale test needs, plus two for reading and selecting
 * in a tree widget. Nothing is created up front: each test inserts what it uses, passing returned
 * ids along from shop and customer to sale, and from sale to feedback or call answers. Several
 * inserts record Local->idUsuario, so Local must already hold the intended user.
 */
#pragma once
// Stores, customers, sales and call-centre rows for the post-sale tests.
#include "IveloTest.h"
#include "platform/db/StoredProc.h"

#include <QDateTime>
#include <QStringList>
#include <QTreeWidget>

class PosVendaTest : public IveloTest {
protected:
    // With vinculada false the shop exists but gets no link row for the current user, which lets a
    // test set up a shop outside that user's own.
    int novaLoja(int codigo, const QString& nome, bool vinculada) {
        const int id = scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja) VALUES (:c, :n) "
                                             "RETURNING idLoja"),
                              {{QStringLiteral("c"), codigo}, {QStringLiteral("n"), nome}})
                               .toInt();
        if (vinculada)
            exec(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"),
                 {{QStringLiteral("u"), Local->idUsuario}, {QStringLiteral("l"), id}});
        return id;
    }
    int novaUnidade(int loja, const QString& nome) {
        // Raised before use and kept for the whole process, so the first unit gets 901 and later
        // tests carry on from the last code.
        static int codigo = 900;
        return scalar(QStringLiteral("INSERT INTO tbgUnidade (cdUnidade, nmUnidade, idLoja) VALUES "
                                     "(:c, :n, :l) RETURNING idUnidade"),
                      {{QStringLiteral("c"), ++codigo},
                       {QStringLiteral("n"), nome},
                       {QStringLiteral("l"), loja}})
                .toInt();
    }
    // A natural person (CPF) or a company (CNPJ), with its code.
    int novoCliente(const QString& nome, const QString& documento, int codigo) {
        // The length alone decides the kind, so pass digits only. Eleven characters mean a CPF; a
        // CPF written with dots and dash has 14 and would be stored as a company.
        const bool fisica = documento.size() == 11;
        const int id =
                scalar(QStringLiteral("INSERT INTO tbgPessoa (cdPessoa, nmPessoa, flPessoaFisica) "
                                      "VALUES (:c, :n, :f) RETURNING idPessoa"),
                       {{QStringLiteral("c"), codigo},
                        {QStringLiteral("n"), nome},
                        {QStringLiteral("f"), fisica ? 1 : 0}})
                        .toInt();
        // The detail row reuses the id of the tbgPessoa row, which therefore has to be inserted
        // first. novaVenda later tells the two kinds apart by whether the tbgPessoaFisica row
        // exists.
        if (fisica)
            exec(QStringLiteral("INSERT INTO tbgPessoaFisica (idPessoa, cdCPF) VALUES (:p, :d)"),
                 {{QStringLiteral("p"), id}, {QStringLiteral("d"), documento}});
        else
            exec(QStringLiteral("INSERT INTO tbgPessoaJuridica (idPessoa, cdCNPJ, nmRazaoSocial) "
                                "VALUES (:p, :d, :n)"),
                 {{QStringLiteral("p"), id},
                  {QStringLiteral("d"), documento},
                  {QStringLiteral("n"), nome}});
        return id;
    }
    // Tests that don't care about the date get 10 March 2026, 10:00; those that do must pass their
    // own.
    int novaVenda(int codigo, int loja, int cliente, int unidade = 0,
                  const QDateTime& data = QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {
        // The kind is looked up instead of passed in, so the flag on the sale agrees with how
        // novoCliente stored the customer. No row found means a null result and a flag of 0.
        const bool fisica =
                !scalar(QStringLiteral("SELECT 1 FROM tbgPessoaFisica WHERE idPessoa = :p"),
                        {{QStringLiteral("p"), cliente}})
                         .isNull();
        // A unit of 0 is stored as NULL, giving a sale tied to the shop alone. The sale belongs to
        // the user logged in at the time of the call.
        return scalar(QStringLiteral("INSERT INTO tbgVenda (cdVenda, flPessoaFisica, dtVenda, "
                                     "idPessoa, idLoja, idUnidade, idUsuario) "
                                     "VALUES (:c, :f, :d, :p, :l, :u, :usuario) RETURNING idVenda"),
                      {{QStringLiteral("c"), codigo},
                       {QStringLiteral("f"), fisica ? 1 : 0},
                       {QStringLiteral("d"), data},
                       {QStringLiteral("p"), cliente},
                       {QStringLiteral("l"), loja},
                       {QStringLiteral("u"), unidade > 0 ? QVariant(unidade) : QVariant()},
                       {QStringLiteral("usuario"), Local->idUsuario}})
                .toInt();
    }
    int novoTipoFeedback(const QString& descricao, bool negativo) {
        return scalar(QStringLiteral("INSERT INTO comTipoFeedback (dsTipoFeedback, flNegativo) "
                                     "VALUES (:d, :n) RETURNING idTipoFeedback"),
                      {{QStringLiteral("d"), descricao}, {QStringLiteral("n"), negativo ? 1 : 0}})
                .toInt();
    }
    int novoFeedback(int venda, int tipo, const QDateTime& quando, const QString& observacao = {}) {
        // An empty observation is stored as NULL. Values are bound by name, so their order in the
        // list need not follow the columns.
        return scalar(QStringLiteral("INSERT INTO comFeedback (idVenda, idTipoFeedback, idUsuario, "
                                     "dsObservacao, dtRegistro) "
                                     "VALUES (:v, :t, :u, :o, :d) RETURNING idFeedback"),
                      {{QStringLiteral("v"), venda},
                       {QStringLiteral("u"), Local->idUsuario},
                       {QStringLiteral("t"), tipo},
                       {QStringLiteral("o"),
                        observacao.isEmpty() ? QVariant() : QVariant(observacao)},
                       {QStringLiteral("d"), quando}})
                .toInt();
    }
    // A finished call of the sale answering these questions.
    void respondeChamada(int venda, const QList<int>& perguntas) {
        // Status 2, user 1 and a score of 9 are fixed, so the call is not recorded under the
        // logged-in user. Calling this twice for one sale adds two separate calls.
        const int posVenda = scalar(QStringLiteral("INSERT INTO comPosVenda (idVenda, "
                                                   "idStatusPosVenda, idUsuario, nnNPS) "
                                                   "VALUES (:v, 2, 1, 9) RETURNING idPosVenda"),
                                    {{QStringLiteral("v"), venda}})
                                     .toInt();
        // Each question gets the same satisfaction of 3. An empty list leaves the call in place
        // with no answers.
        for (int p : perguntas)
            exec(QStringLiteral("INSERT INTO comPosVendaResposta (idPosVenda, idScriptPergunta, "
                                "nnSatisfacao) VALUES (:pv, :p, 3)"),
                 {{QStringLiteral("pv"), posVenda}, {QStringLiteral("p"), p}});
    }

    // Reads top-level rows from top to bottom, so comparing the result with an expected list
    // checks both content and order.
    static QStringList colunaLista(const QTreeWidget* l, int coluna) {
        QStringList out;
        for (int i = 0; i < l->topLevelItemCount(); ++i) out << l->topLevelItem(i)->text(coluna);
        return out;
    }
    static void selecionaLinha(QTreeWidget* l, int linha) {
        QTreeWidgetItem* it = l->topLevelItem(linha);
        // topLevelItem gives null for a row out of range. The assertion then ends this helper
        // only; the calling test goes on unless it checks HasFatalFailure. Fatal assertions also
        // require the function to return void.
        ASSERT_NE(it, nullptr);
        l->setCurrentItem(it);
        // Current and selected are separate states in Qt, and whether setCurrentItem also selects
        // depends on the selection mode, so the selection is set explicitly.
        it->setSelected(true);
    }
};
