/*
 * Gives after-sale tests known rows to work on and a way to press the buttons of the forms under
 * test. Before each test the clock is fixed and one attendant is stored and made the session user
 * in Local. The helpers that create a record return its generated key, and the test hands that key
 * to the next helper: region to store, store to sale, sale to product lines. Rows therefore have
 * to be made in the order in which they refer to each other. Windows left open are closed before
 * the base fixture is torn down.
 */
#pragma once
// Stores, sales, products, occurrence types and correction requests, written
// straight into the tables, for the after-sale forms and reports.
#include "IveloTest.h"
#include "platform/db/StoredProc.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

// In the optional id parameters 0 stands for "none" and is written as NULL, so that no row points
// to a key that does not exist. The exception is idUsuario in ocorrencia, where 0 means the
// attendant made by SetUp.
class PosVendaTest : public IveloTest {
protected:
    void SetUp() override {
        IveloTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before the tables are used.
        if (HasFatalFailure()) return;
        // The same instant goes to the test clock and to Local->dtServidor, so code reading either
        // one sees the same time.
        const QDateTime agora(QDate(2026, 3, 16), QTime(10, 0));
        setClock(agora);
        Local->dtServidor = agora;
        // The attendant is stored first, because the session fields below need the generated key.
        idAtendente = usuario(QStringLiteral("ANA RETAGUARDA"), QStringLiteral("ana"));
        Local->idUsuario = idAtendente;
        Local->Nome = QStringLiteral("ANA RETAGUARDA");
        Local->nmLogin = QStringLiteral("ana");
    }
    void TearDown() override {
        // Forms shown as windows of their own (no main window) free themselves.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->testAttribute(Qt::WA_DeleteOnClose)) w->close();
        // Handles the events that closing the windows posted, while the base fixture still stands.
        QApplication::processEvents();
        IveloTest::TearDown();
    }

    // The statement has to end in RETURNING with the key. Callers such as pessoa convert the value
    // with toInt, which would turn a null into 0.
    QVariant novo(const QString& sql, Binds valores) { return scalar(sql, valores); }

    int pessoa(const QString& nome) {
        return novo(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica) VALUES (:n, "
                                   "1) RETURNING idPessoa"),
                    {{QStringLiteral("n"), nome}})
                .toInt();
    }
    // A user is a person row plus a segUsuario row under the same key, so the id returned serves
    // as idPessoa and as the user id in the other helpers.
    int usuario(const QString& nome, const QString& login) {
        const int id = pessoa(nome);
        exec(QStringLiteral("INSERT INTO segUsuario (idPessoa, nmLogin) VALUES (:id, :l)"),
             {{QStringLiteral("id"), id}, {QStringLiteral("l"), login}});
        return id;
    }
    int regiao(const QString& nome) {
        return novo(QStringLiteral(
                            "INSERT INTO tbgRegiao (nmRegiao) VALUES (:n) RETURNING idRegiao"),
                    {{QStringLiteral("n"), nome}})
                .toInt();
    }
    // The id returned, not codigo, is what venda, unidade and vinculaLoja take.
    int loja(int codigo, const QString& nome, int idRegiao) {
        return novo(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja, idRegiao) VALUES (:c, :n, "
                                   ":r) RETURNING idLoja"),
                    {{QStringLiteral("c"), codigo},
                     {QStringLiteral("n"), nome},
                     {QStringLiteral("r"), idRegiao}})
                .toInt();
    }
    // The store among those the user works for (and so may see in reports).
    void vinculaLoja(int idUsuario, int idLoja) {
        exec(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"),
             {{QStringLiteral("u"), idUsuario}, {QStringLiteral("l"), idLoja}});
    }
    int unidade(int codigo, const QString& nome, int idLoja) {
        return novo(QStringLiteral("INSERT INTO tbgUnidade (cdUnidade, nmUnidade, idLoja) VALUES "
                                   "(:c, :n, :l) RETURNING idUnidade"),
                    {{QStringLiteral("c"), codigo},
                     {QStringLiteral("n"), nome},
                     {QStringLiteral("l"), idLoja}})
                .toInt();
    }
    // Every sale is dated 1 March 2026 at 09:00, fifteen days before the date SetUp gives the
    // clock.
    int venda(int codigo, int idLoja, int idCliente, int idUnidade = 0) {
        return novo(QStringLiteral(
                            "INSERT INTO tbgVenda (cdVenda, idLoja, idPessoa, idUnidade, dtVenda) "
                            "VALUES (:c, :l, :p, :u, :d) RETURNING idVenda"),
                    {{QStringLiteral("c"), codigo},
                     {QStringLiteral("l"), idLoja},
                     {QStringLiteral("p"), idCliente},
                     {QStringLiteral("u"), idUnidade > 0 ? QVariant(idUnidade) : QVariant()},
                     {QStringLiteral("d"), QDateTime(QDate(2026, 3, 1), QTime(9, 0))}})
                .toInt();
    }
    int marca(const QString& nome) {
        return novo(QStringLiteral("INSERT INTO tbgMarca (nmMarca) VALUES (:n) RETURNING idMarca"),
                    {{QStringLiteral("n"), nome}})
                .toInt();
    }
    // The code is bound once and used twice, so cdProduto and cdReferencia hold the same text.
    int produto(const QString& codigo, const QString& descricao, int idMarca = 0) {
        return novo(QStringLiteral("INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, "
                                   "idMarca) VALUES (:c, :d, :c, :m) "
                                   "RETURNING idProduto"),
                    {{QStringLiteral("c"), codigo},
                     {QStringLiteral("d"), descricao},
                     {QStringLiteral("m"), idMarca > 0 ? QVariant(idMarca) : QVariant()}})
                .toInt();
    }
    // A supplier of the product (a newer row is the product's latest supplier).
    void fornecedor(int idProduto, const QString& razaoSocial) {
        // The person has to come first, because its key identifies the supplier in the three
        // inserts that follow.
        const int f = pessoa(razaoSocial);
        exec(QStringLiteral("INSERT INTO estFornecedor (idPessoa) VALUES (:f)"),
             {{QStringLiteral("f"), f}});
        exec(QStringLiteral(
                     "INSERT INTO tbgPessoaJuridica (idPessoa, nmRazaoSocial) VALUES (:f, :r)"),
             {{QStringLiteral("f"), f}, {QStringLiteral("r"), razaoSocial}});
        // A further call for the same product adds a row and replaces none.
        exec(QStringLiteral("INSERT INTO tbgProdutoFornecedor (idProduto, idFornecedor, "
                            "cdProdutoFornecedor) VALUES (:p, :f, 'X')"),
             {{QStringLiteral("p"), idProduto}, {QStringLiteral("f"), f}});
    }
    // A line of the sale with the product, in the sale's store.
    void vendeProduto(int idVenda, int idProduto) {
        // The store is read from the sale instead of being a parameter, so a line cannot end up in
        // a store other than the sale's.
        const QVariant idLoja =
                scalar(QStringLiteral("SELECT idLoja FROM tbgVenda WHERE idVenda = :v"),
                       {{QStringLiteral("v"), idVenda}});
        QVariant pl = scalar(QStringLiteral("SELECT idProdutoLoja FROM estProdutoLoja WHERE "
                                            "idProduto = :p AND idLoja = :l"),
                             {{QStringLiteral("p"), idProduto}, {QStringLiteral("l"), idLoja}});
        // The sale line refers to the product's row in the store, which is made only when missing.
        // Selling one product twice in a store gives two sale lines but a single estProdutoLoja
        // row.
        if (pl.isNull())
            pl = novo(QStringLiteral("INSERT INTO estProdutoLoja (idProduto, idLoja) VALUES (:p, "
                                     ":l) RETURNING idProdutoLoja"),
                      {{QStringLiteral("p"), idProduto}, {QStringLiteral("l"), idLoja}});
        exec(QStringLiteral("INSERT INTO tbgVendaProduto (idVenda, idProdutoLoja, qtProduto, "
                            "vlVenda) VALUES (:v, :pl, 1, 100)"),
             {{QStringLiteral("v"), idVenda}, {QStringLiteral("pl"), pl}});
    }
    // Goes through the insert procedure, where the other helpers write their own INSERT.
    int tipo(const QString& nome, bool garantia = false, bool desativado = false) {
        db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPItbgTipoOcorrencia"));
        sp.ParamByName(QStringLiteral("@nmTipoOcorrencia")).Value = nome;
        sp.ParamByName(QStringLiteral("@flGeraGarantia")).Value = garantia;
        sp.ParamByName(QStringLiteral("@flDesativada")).Value = desativado;
        sp.ExecProc();
        // The key exists only once the procedure has run, so Chave is read after ExecProc.
        return static_cast<int>(sp.Chave());
    }
    // The occurrence is dated at the start of the day, so a report period beginning on that day
    // has to include its first instant.
    int ocorrencia(int idTipo, int idVenda, const QDate& dia, int idProduto = 0,
                   int idUsuario = 0) {
        return novo(QStringLiteral("INSERT INTO tbgOcorrencia (idUsuarioRegistro, dtOcorrencia, "
                                   "idTipoOcorrencia, idVenda, dsObservacao, "
                                   "idProduto) VALUES (:u, :d, :t, :v, 'ARMACAO QUEBRADA', :p) "
                                   "RETURNING idOcorrencia"),
                    {{QStringLiteral("u"), idUsuario > 0 ? idUsuario : idAtendente},
                     {QStringLiteral("d"), dia.startOfDay()},
                     {QStringLiteral("t"), idTipo},
                     {QStringLiteral("v"), idVenda > 0 ? QVariant(idVenda) : QVariant()},
                     {QStringLiteral("p"), idProduto > 0 ? QVariant(idProduto) : QVariant()}})
                .toInt();
    }
    // idAtende fills two columns together: who attended, and when, at 15:00 on the day of the
    // 11:30 request. The status is not derived from it, so a test that wants an attended request
    // has to pass both.
    int solicitacao(int idVenda, int idSolicitante, const QDate& dia, int status = 1,
                    int idAtende = 0) {
        return novo(QStringLiteral("INSERT INTO tbgVendaSolicitacao (idVenda, idUsuarioSolicita, "
                                   "dtSolicitacao, dsSolicitacao, idStatus, "
                                   "idUsuarioAtende, dtAtendimento) VALUES (:v, :u, :d, 'Trocar o "
                                   "vendedor da venda, por favor', :s, :a, :da) "
                                   "RETURNING idSolicitacao"),
                    {{QStringLiteral("v"), idVenda},
                     {QStringLiteral("u"), idSolicitante},
                     {QStringLiteral("d"), QDateTime(dia, QTime(11, 30))},
                     {QStringLiteral("s"), status},
                     {QStringLiteral("a"), idAtende > 0 ? QVariant(idAtende) : QVariant()},
                     {QStringLiteral("da"),
                      idAtende > 0 ? QVariant(QDateTime(dia, QTime(15, 0))) : QVariant()}})
                .toInt();
    }

    // Searches the whole tree below the widget by type and object name. A missing child is
    // recorded with EXPECT, since ASSERT cannot be used in a function that returns a value, so
    // callers have to check for null.
    template <typename T>
    static T* filho(QObject* w, const char* nome) {
        T* c = w->findChild<T*>(QLatin1String(nome));
        EXPECT_NE(c, nullptr) << "no child " << nome;
        return c;
    }
    // The asserts return only from here, and the calling test goes on after a failure. A button
    // counts as visible only when its parents are shown too, so the form has to be on screen
    // first.
    static void clica(QWidget* w, const char* nome) {
        auto* b = filho<QAbstractButton>(w, nome);
        ASSERT_TRUE(b);
        ASSERT_TRUE(b->isVisible()) << nome << " is hidden";
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Keeps the attendant's key for ocorrencia even when a test later puts another user in Local.
    int idAtendente = 0;
};
