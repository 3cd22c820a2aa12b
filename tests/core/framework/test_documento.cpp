// A document on the registration base: a header with line items, saved as one.
#include "FrameworkTest.h"
#include "platform/ui/DBGrid.h"
#include "core/AbaLinhas.h"
#include "core/CamposCadastro.h"
#include "core/ufrmCad_SPMestreDetalhe.h"
#include "database/Migrations.h"
#include "platform/ui/DBGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>

namespace {

// What the test procedures answer in @Retorno: nothing (left null) or a value.
std::optional<QVariant> g_retornoCabecalhoDoc;
// Same meanings as for the header: nullopt leaves @Retorno alone, an invalid QVariant answers with
// the row's key and a valid one is returned as it stands.
std::optional<QVariant> g_retornoLinhaDoc;

// Header: an order of a customer. Lines: items with a positive quantity (the
// CHECK turns a zero into a database error). A customer "RECUSA" or an item
// "RECUSADO" is refused with -1.
void criaTabelasDocumentoTeste(db::Connection& c) {
    // The DDL goes through translate because {ID} is not SQL and depends on the engine. The header
    // table is created first since the item table references it.
    c.ExecSQL(database::translate(
            QStringLiteral(
                    "CREATE TABLE tstDocumento (idDocumento {ID}, nmCliente VARCHAR(60) NOT NULL)"),
            c.engine()));
    c.ExecSQL(database::translate(
            QStringLiteral(
                    "CREATE TABLE tstDocumentoItem (idDocumentoItem {ID}, "
                    "idDocumento INTEGER NOT NULL REFERENCES tstDocumento (idDocumento), "
                    "dsItem VARCHAR(60) NOT NULL, qtItem INTEGER NOT NULL CHECK (qtItem > 0))"),
            c.engine()));
}

// Applies one of the two globals. With QVariant() and a new key of 7 the answer is 7; with
// QVariant(0) it is 0; with nullopt setRetorno is not called.
void respondeDocumentoTeste(db::ProcContext& c, const std::optional<QVariant>& retorno,
                            const QVariant& chave) {
    if (retorno) c.setRetorno(retorno->isValid() ? *retorno : chave);
}

// The lambdas copy the parameter names because they outlive this function. The two g_retorno
// globals are read when a procedure runs, so a test may change the answer after the registration.
void registraProcedimentosDocumentoTeste() {
    using db::ProcContext;
    const QString idDoc = QStringLiteral("@idDocumento"), cliente = QStringLiteral("@nmCliente");
    const QString idItem = QStringLiteral("@idDocumentoItem"), item = QStringLiteral("@dsItem"),
                  qt = QStringLiteral("@qtItem");
    db::ProcRegistry::add(QStringLiteral("SPItstDocumento"), {idDoc, cliente}, [=](ProcContext& c) {
        // Refused before the INSERT, so this -1 leaves no row behind. A -1 from
        // g_retornoCabecalhoDoc would instead come after the row was written.
        if (c.inText(cliente) == QLatin1String("RECUSA")) return c.setRetorno(-1);
        const QVariant id = c.scalar(
                QStringLiteral(
                        "INSERT INTO tstDocumento (nmCliente) VALUES (:n) RETURNING idDocumento"),
                {{QStringLiteral("n"), c.in(cliente)}});
        // The new key travels in the output parameter, apart from @Retorno. That is why SetKey can
        // find it even when the answer is null or zero.
        c.out(idDoc, id);
        respondeDocumentoTeste(c, g_retornoCabecalhoDoc, id);
    });
    db::ProcRegistry::add(QStringLiteral("SPUtstDocumento"), {idDoc, cliente}, [=](ProcContext& c) {
        if (c.inText(cliente) == QLatin1String("RECUSA")) return c.setRetorno(-1);
        c.exec(QStringLiteral("UPDATE tstDocumento SET nmCliente = :n WHERE idDocumento = :id"),
               {{QStringLiteral("n"), c.in(cliente)}, {QStringLiteral("id"), c.in(idDoc)}});
        respondeDocumentoTeste(c, g_retornoCabecalhoDoc, c.in(idDoc));
    });
    db::ProcRegistry::add(QStringLiteral("SPDtstDocumento"), {idDoc}, [=](ProcContext& c) {
        // The items go first: they reference the header without ON DELETE CASCADE, so deleting the
        // header while it has items would break the foreign key.
        c.exec(QStringLiteral("DELETE FROM tstDocumentoItem WHERE idDocumento = :id"),
               {{QStringLiteral("id"), c.in(idDoc)}});
        c.exec(QStringLiteral("DELETE FROM tstDocumento WHERE idDocumento = :id"),
               {{QStringLiteral("id"), c.in(idDoc)}});
        c.setRetorno(c.in(idDoc));
    });
    db::ProcRegistry::add(
            QStringLiteral("SPItstDocumentoItem"), {idItem, idDoc, item, qt}, [=](ProcContext& c) {
                // When this refuses the second line of a new document, the header and the first
                // line have already been inserted, so nothing may remain only if the whole save is
                // rolled back.
                if (c.inText(item) == QLatin1String("RECUSADO")) return c.setRetorno(-1);
                const QVariant id = c.scalar(
                        QStringLiteral("INSERT INTO tstDocumentoItem (idDocumento, dsItem, qtItem) "
                                       "VALUES (:d, :i, :q) RETURNING idDocumentoItem"),
                        {{QStringLiteral("d"), c.in(idDoc)},
                         {QStringLiteral("i"), c.in(item)},
                         {QStringLiteral("q"), c.in(qt)}});
                c.out(idItem, id);
                respondeDocumentoTeste(c, g_retornoLinhaDoc, id);
            });
    // idDoc is declared although the UPDATE does not use it: the form fills insert and update with
    // the same function, which sets all four parameters.
    db::ProcRegistry::add(QStringLiteral("SPUtstDocumentoItem"), {idItem, idDoc, item, qt},
                          [=](ProcContext& c) {
                              if (c.inText(item) == QLatin1String("RECUSADO"))
                                  return c.setRetorno(-1);
                              c.exec(QStringLiteral("UPDATE tstDocumentoItem SET dsItem = :i, "
                                                    "qtItem = :q WHERE idDocumentoItem = :id"),
                                     {{QStringLiteral("i"), c.in(item)},
                                      {QStringLiteral("q"), c.in(qt)},
                                      {QStringLiteral("id"), c.in(idItem)}});
                              respondeDocumentoTeste(c, g_retornoLinhaDoc, c.in(idItem));
                          });
    db::ProcRegistry::add(QStringLiteral("SPDtstDocumentoItem"), {idItem}, [=](ProcContext& c) {
        c.exec(QStringLiteral("DELETE FROM tstDocumentoItem WHERE idDocumentoItem = :id"),
               {{QStringLiteral("id"), c.in(idItem)}});
        c.setRetorno(c.in(idItem));
    });
}

// The smallest document: the customer on the first page, the items on the
// second (both fixed pages: the items are edited with the header).
class TfrmDocumentoTeste : public TfrmCad_SPMestreDetalhe {
public:
    // Names the header procedures, then describes the item page to TAbaLinhas as data and
    // callbacks. The callbacks capture the form rather than the edits, because edtItem and edtQtd
    // are created after the callbacks are defined and are looked up when one runs.
    TfrmDocumentoTeste() {
        setObjectName(QStringLiteral("frmDocumentoTeste"));
        Documento = true;
        // Counts both pages, the customer and the items, as fixed.
        QtdAbasFixas = 2;
        SPI.setProcedureName(QStringLiteral("SPItstDocumento"));
        SPU.setProcedureName(QStringLiteral("SPUtstDocumento"));
        SPD.setProcedureName(QStringLiteral("SPDtstDocumento"));
        edtCliente = NovoEdit(tbsPrincipal, "edtCliente", QStringLiteral("Cliente"));
        (new QVBoxLayout(tbsPrincipal))->addWidget(edtCliente);

        TAbaLinhas::Config c;
        c.nomeLista = QStringLiteral("lsvItens");
        c.colunas = {{QStringLiteral("dsItem"), QStringLiteral("Item"), 200, {}},
                     {QStringLiteral("qtItem"), QStringLiteral("Qtd."), 60, {}}};
        c.colunaChave = QStringLiteral("idDocumentoItem");
        // :idDono stands for the key of the document shown. Ordering by the item key keeps the
        // lines in the order they were inserted, which the tests rely on when they pick a line by
        // index.
        c.consulta = QStringLiteral("SELECT idDocumentoItem, dsItem, qtItem FROM tstDocumentoItem "
                                    "WHERE idDocumento = :idDono ORDER BY idDocumentoItem");
        // Moves the edits into the line. Without an item text it returns what Recusa gives, after
        // asking it to show the message and point at the edit.
        c.leCampos = [this](TAbaLinhas::Linha& l) {
            if (edtItem->text().trimmed().isEmpty())
                return Recusa(QStringLiteral("Informe o item!"), edtItem);
            l.set(QStringLiteral("dsItem"), edtItem->text().trimmed());
            // Text that is not a number becomes 0 here and is not refused by the page. The CHECK
            // on qtItem rejects it at the save, which is how the "line error" case reaches the
            // database.
            l.set(QStringLiteral("qtItem"), edtQtd->text().toInt());
            return true;
        };
        c.mostraCampos = [this](const TAbaLinhas::Linha& l) {
            edtItem->setText(l.value(QStringLiteral("dsItem")).toString());
            edtQtd->setText(l.value(QStringLiteral("qtItem")).toString());
        };
        c.limpaCampos = [this] {
            edtItem->clear();
            edtQtd->clear();
        };
        // Shared by insert and update. The owner's key comes as a separate argument since a line
        // typed during an insert exists before its header has a key.
        auto parametros = [](db::StoredProc& sp, int dono, const TAbaLinhas::Linha& l) {
            sp.ParamByName(QStringLiteral("@idDocumentoItem")).Value =
                    l.value(QStringLiteral("idDocumentoItem"));
            sp.ParamByName(QStringLiteral("@idDocumento")).Value = dono;
            sp.ParamByName(QStringLiteral("@dsItem")).Value = l.value(QStringLiteral("dsItem"));
            sp.ParamByName(QStringLiteral("@qtItem")).Value = l.value(QStringLiteral("qtItem"));
        };
        c.procInsere = QStringLiteral("SPItstDocumentoItem");
        c.parametrosInsere = parametros;
        c.falhaInsere = QStringLiteral("Item recusado!");
        c.procAltera = QStringLiteral("SPUtstDocumentoItem");
        c.parametrosAltera = parametros;
        c.procExclui = QStringLiteral("SPDtstDocumentoItem");
        // A delete needs the line's key and nothing else, matching the single parameter
        // SPDtstDocumentoItem declares.
        c.parametrosExclui = [](db::StoredProc& sp, const TAbaLinhas::Linha& l) {
            sp.ParamByName(QStringLiteral("@idDocumentoItem")).Value =
                    l.value(QStringLiteral("idDocumentoItem"));
        };
        abaItens = new TAbaLinhas(c, this);
        abaItens->setObjectName(QStringLiteral("tbsItens"));
        // The edits live on the page's own panel and must exist before the first callback runs.
        edtItem = NovoEdit(abaItens->pnlCampos, "edtItem", QStringLiteral("Item"));
        edtQtd = NovoEdit(abaItens->pnlCampos, "edtQtd", QStringLiteral("Qtd."));
        auto* campos = new QHBoxLayout(abaItens->pnlCampos);
        campos->addWidget(edtItem);
        campos->addWidget(edtQtd);
        pgcDados->addTab(abaItens, QStringLiteral("Itens"));
        // addTab puts the page on screen; this call hands it to the base form as a page of lines.
        AdicionaAbaLinhas(abaItens);
    }
    void MontaQry(bool p) override {
        MontaLista(QStringLiteral("SELECT D.idDocumento, D.nmCliente FROM tstDocumento D"),
                   QStringLiteral("D.idDocumento"), QStringLiteral("D.idDocumento"), p);
    }
    // @idDocumento is left unset because the insert procedure returns it rather than reads it.
    void SetInsert() override {
        SPI.ParamByName(QStringLiteral("@nmCliente")).Value = edtCliente->text().trimmed();
    }
    void SetUpdate() override {
        SPU.ParamByName(QStringLiteral("@idDocumento")).Value = ChaveID;
        SPU.ParamByName(QStringLiteral("@nmCliente")).Value = edtCliente->text().trimmed();
    }
    void SetDelete() override { SPD.ParamByName(QStringLiteral("@idDocumento")).Value = ChaveID; }
    // Takes the key from the output parameter of the insert procedure, so it has a meaning only
    // once SPI has run.
    void SetKey() override {
        ChaveID = SPI.ParamByName(QStringLiteral("@idDocumento")).Value.toInt();
    }
    void SetFields() override {
        ChaveID = QRY->FieldByName(QStringLiteral("idDocumento")).AsInteger();
        edtCliente->setText(QRY->FieldByName(QStringLiteral("nmCliente")).AsString());
    }
    // Checks the customer before the lines, so with both missing the customer's message is the one
    // shown. The counter lets a test see how often the base form asked for validation.
    bool ValidaGravacao() override {
        ++validacoes;
        if (edtCliente->text().trimmed().isEmpty())
            return Recusa(QStringLiteral("Informe o cliente!"), edtCliente);
        if (abaItens->Linhas().isEmpty())
            return Recusa(QStringLiteral("Informe ao menos um item!"), abaItens->lsvLinhas);
        return true;
    }
    // Stands for a form's lookup queries; counting the calls is enough to show when the base form
    // asks for them.
    void RetornaDados() override { ++consultasAuxiliares; }

    QLineEdit* edtCliente;
    TAbaLinhas* abaItens;
    QLineEdit* edtItem;
    QLineEdit* edtQtd;
    int validacoes = 0;
    int consultasAuxiliares = 0;
};

} // namespace

// Gives each test the two tables and the procedures, and drives the form through its buttons and
// keys as a user would. The lines are read back in two ways, from the page and from the database,
// so a test can compare what is shown with what is written.
class Documento : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        criaTabelasDocumentoTeste(conn());
        registraProcedimentosDocumentoTeste();
        // The globals outlive a test, so an answer set by one would otherwise leak into the next.
        g_retornoCabecalhoDoc = QVariant(); // the key
        g_retornoLinhaDoc = QVariant();
    }
    // Brings the item page to the front before typing. The same button also confirms a line opened
    // for editing, so this helper appends only when no line is open.
    void adiciona(TfrmDocumentoTeste& f, const QString& item, int qt) {
        f.pgcDados->setCurrentWidget(f.abaItens);
        f.edtItem->setText(item);
        f.edtQtd->setText(QString::number(qt));
        QTest::mouseClick(f.abaItens->btnAdicionar, Qt::LeftButton);
    }
    // ASSERT_NE leaves this helper and not the calling test, which goes on after reporting a
    // missing line.
    void selecionaLinha(TfrmDocumentoTeste& f, int linha) {
        f.pgcDados->setCurrentWidget(f.abaItens);
        QTreeWidgetItem* it = f.abaItens->lsvLinhas->topLevelItem(linha);
        ASSERT_NE(it, nullptr);
        f.abaItens->lsvLinhas->setCurrentItem(it);
        it->setSelected(true);
    }
    // Renders each line as item, "x" and quantity, in page order: LENTE with 2 gives "LENTEx2".
    QStringList itensNaLista(TfrmDocumentoTeste& f) {
        QStringList out;
        for (int i = 0; i < f.abaItens->lsvLinhas->topLevelItemCount(); ++i)
            out << f.abaItens->lsvLinhas->topLevelItem(i)->text(0) + QLatin1Char('x') +
                            f.abaItens->lsvLinhas->topLevelItem(i)->text(1);
        return out;
    }
    // Reads the items of every document, sorted by name. Expected lists are therefore
    // alphabetical, while those for itensNaLista follow the order on the page.
    QStringList itensGravados() {
        QStringList out;
        db::Query q(&conn());
        q.SQL.setText(
                QStringLiteral("SELECT dsItem, qtItem FROM tstDocumentoItem ORDER BY dsItem"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName(QStringLiteral("dsItem")).AsString() + QLatin1Char('x') +
                            q.FieldByName(QStringLiteral("qtItem")).AsString();
        return out;
    }
    // Writes with plain SQL instead of the procedures, so the starting data does not depend on the
    // answers set in the globals. Each item gets quantity 1.
    int criaDocumento(const QString& cliente, const QStringList& itens) {
        const int id = scalar(QStringLiteral("INSERT INTO tstDocumento (nmCliente) VALUES (:n) "
                                             "RETURNING idDocumento"),
                              {{QStringLiteral("n"), cliente}})
                               .toInt();
        for (const QString& i : itens)
            exec(QStringLiteral("INSERT INTO tstDocumentoItem (idDocumento, dsItem, qtItem) VALUES "
                                "(:d, :i, 1)"),
                 {{QStringLiteral("d"), id}, {QStringLiteral("i"), i}});
        return id;
    }
};

// The two typed lines must stay in the form until the save, then go in under the key the header
// has just received.
TEST_F(Documento, LinesTypedWhileInsertingAreWrittenWithTheHeaderByTheSave) {
    TfrmDocumentoTeste f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::i);
    EXPECT_TRUE(f.abaItens->isEnabled());
    f.edtCliente->setText(QStringLiteral("MARIA"));
    adiciona(f, QStringLiteral("ARMACAO"), 1);
    adiciona(f, QStringLiteral("LENTE"), 2);
    EXPECT_EQ(itensNaLista(f),
              (QStringList{QStringLiteral("ARMACAOx1"), QStringLiteral("LENTEx2")}));
    // Nothing reaches the database before Aceitar.
    EXPECT_EQ(contaLinhas(QStringLiteral("tstDocumento")), 0);
    EXPECT_EQ(contaLinhas(QStringLiteral("tstDocumentoItem")), 0);

    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(f.Op, TOperacao::b);
    const int id = scalar(QStringLiteral("SELECT idDocumento FROM tstDocumento")).toInt();
    EXPECT_EQ(f.ChaveID, id);
    EXPECT_EQ(itensGravados(),
              (QStringList{QStringLiteral("ARMACAOx1"), QStringLiteral("LENTEx2")}));
    // itensGravados ignores the owner, so this count proves that both lines carry the new header's
    // key.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tstDocumentoItem WHERE idDocumento = :d"),
                     {{QStringLiteral("d"), id}})
                      .toInt(),
              2);
    // The page now shows the written lines and writes nothing more on its own.
    EXPECT_FALSE(f.abaItens->Acumula());
    EXPECT_FALSE(f.abaItens->TemPendentes());
    // The page must have moved from an unsaved owner to the new record, or later line changes
    // would have no document to belong to.
    EXPECT_EQ(f.abaItens->idDono(), id);
    EXPECT_EQ(f.QRY->RecordCount(), 1);
}

// Each case makes the save fail at a different step: the header procedure, a line procedure, a
// database constraint, and the form's own check before any write. After each, the form must remain
// in the insert with both lines, and correcting it must give one document and not two.
TEST_F(Documento, AFailedSaveWritesNothingKeepsEditingAndTheRetrySavesOnce) {
    struct Caso {
        const char* nome;
        QString cliente; // as typed at first
        QString item;    // the second line as typed at first
        int quantidade;
        const char* mensagem;
        bool chegaAoBanco; // whether the transaction was opened at all
    };
    // In "line refused" the header and ARMACAO are inserted before RECUSADO answers -1. In "line
    // error" LENTE arrives with 0 and violates qtItem > 0. Both need the rollback for the counts
    // below to be 0.
    const Caso casos[] = {
            {"header refused", QStringLiteral("RECUSA"), QStringLiteral("LENTE"), 2,
             "Tentativa de Inserir falhou!", true},
            {"line refused", QStringLiteral("MARIA"), QStringLiteral("RECUSADO"), 2,
             "Item recusado!", true},
            {"line error", QStringLiteral("MARIA"), QStringLiteral("LENTE"), 0,
             "Aconteceu um erro ao tentar gravar: ", true},
            {"validation", QString(), QStringLiteral("LENTE"), 2, "Informe o cliente!", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmDocumentoTeste f;
        f.show();
        // Taken before the insert starts. A failed save may already have produced a key for a row
        // that was then rolled back, and ChaveID must not keep it.
        const int chaveAntes = f.ChaveID;
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
        f.edtCliente->setText(c.cliente);
        adiciona(f, QStringLiteral("ARMACAO"), 1);
        adiciona(f, c.item, c.quantidade);
        // The answer is queued before the click because the dialog opens and is answered inside
        // it.
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        dialogs->verifyConsumed();
        // A failure met while writing is shown as an error, a validation message as information.
        EXPECT_EQ(dialogs->messages.back().icon,
                  c.chegaAoBanco ? MsgIcon::Error : MsgIcon::Information);
        EXPECT_EQ(contaLinhas(QStringLiteral("tstDocumento")), 0);
        EXPECT_EQ(contaLinhas(QStringLiteral("tstDocumentoItem")), 0);
        // Still inserting, with what the user typed, and no key of a rolled-back row.
        EXPECT_EQ(f.Op, TOperacao::i);
        EXPECT_TRUE(f.tbtGrava->isEnabled());
        EXPECT_EQ(f.PGC->currentWidget(), f.tbsDados);
        EXPECT_EQ(f.ChaveID, chaveAntes);
        EXPECT_EQ(f.abaItens->Linhas().size(), 2);

        // Corrected, the same insert saves once.
        f.edtCliente->setText(QStringLiteral("MARIA"));
        selecionaLinha(f, 1);
        QTest::keyClick(f.abaItens->lsvLinhas, Qt::Key_Return);
        EXPECT_EQ(f.edtItem->text(), c.item);
        f.edtItem->setText(QStringLiteral("LENTE"));
        f.edtQtd->setText(QStringLiteral("2"));
        // With a line open, the button replaces it instead of adding a third, as the two saved
        // items below confirm.
        QTest::mouseClick(f.abaItens->btnAdicionar, Qt::LeftButton);
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        EXPECT_EQ(f.Op, TOperacao::b);
        EXPECT_EQ(contaLinhas(QStringLiteral("tstDocumento")), 1);
        EXPECT_EQ(itensGravados(),
                  (QStringList{QStringLiteral("ARMACAOx1"), QStringLiteral("LENTEx2")}));
        // The cases share one database, so the next must find the tables empty. Items go before
        // the header because of the foreign key.
        exec(QStringLiteral("DELETE FROM tstDocumentoItem"));
        exec(QStringLiteral("DELETE FROM tstDocumento"));
    }
}

// Goes through two edits of the same record, the first cancelled and the second saved, to show
// that removing, changing and adding lines are all held back until the save.
TEST_F(Documento, AnEditChangesTheLinesOnlyWhenSaved) {
    const int id = criaDocumento(
            QStringLiteral("JOAO"),
            {QStringLiteral("ARMACAO"), QStringLiteral("ESTOJO"), QStringLiteral("LENTE")});
    TfrmDocumentoTeste f;
    f.show();
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::u);
    EXPECT_EQ(itensNaLista(f), (QStringList{QStringLiteral("ARMACAOx1"), QStringLiteral("ESTOJOx1"),
                                            QStringLiteral("LENTEx1")}));

    selecionaLinha(f, 1);
    dialogs->answer(mrYes, QStringLiteral("Tem certeza que deseja remover ?"));
    QTest::keyClick(f.abaItens->lsvLinhas, Qt::Key_Delete);
    // Index 1 again, but another line: with ESTOJO removed, LENTE has moved up from 2 to 1.
    selecionaLinha(f, 1);
    QTest::keyClick(f.abaItens->lsvLinhas, Qt::Key_Return);
    EXPECT_EQ(f.edtItem->text(), QStringLiteral("LENTE"));
    f.edtQtd->setText(QStringLiteral("2"));
    QTest::mouseClick(f.abaItens->btnAdicionar, Qt::LeftButton);
    adiciona(f, QStringLiteral("CORDAO"), 3);
    EXPECT_EQ(itensNaLista(f), (QStringList{QStringLiteral("ARMACAOx1"), QStringLiteral("LENTEx2"),
                                            QStringLiteral("CORDAOx3")}));
    // The page already shows three changes while the table still holds the original three lines.
    EXPECT_EQ(itensGravados(), (QStringList{QStringLiteral("ARMACAOx1"), QStringLiteral("ESTOJOx1"),
                                            QStringLiteral("LENTEx1")}));

    // Cancelled, the changes are gone and the page shows the record again.
    QTest::mouseClick(f.tbtCancela, Qt::LeftButton);
    EXPECT_EQ(itensGravados(), (QStringList{QStringLiteral("ARMACAOx1"), QStringLiteral("ESTOJOx1"),
                                            QStringLiteral("LENTEx1")}));
    EXPECT_FALSE(f.abaItens->TemPendentes());

    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    // The second edit starts from the stored lines, so index 0 is ARMACAO once more.
    selecionaLinha(f, 0);
    dialogs->answer(mrYes, QStringLiteral("Tem certeza que deseja remover ?"));
    QTest::keyClick(f.abaItens->lsvLinhas, Qt::Key_Delete);
    adiciona(f, QStringLiteral("CORDAO"), 3);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(f.Op, TOperacao::b);
    // LENTE is back to 1: the quantity 2 typed in the cancelled edit was not carried into this
    // save. ESTOJO is also still there.
    EXPECT_EQ(itensGravados(), (QStringList{QStringLiteral("CORDAOx3"), QStringLiteral("ESTOJOx1"),
                                            QStringLiteral("LENTEx1")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tstDocumentoItem WHERE idDocumento = :d"),
                     {{QStringLiteral("d"), id}})
                      .toInt(),
              3);
    // Of the two edits only the saved one was validated; cancelling asks for no check.
    EXPECT_EQ(f.validacoes, 1);
}

// The save treats a procedure as failed by its answer, and this fixes where the limit lies: null
// and 0 are accepted, -1 undoes the document.
TEST_F(Documento, ANullRetornoIsSuccessAndMinusOneIsNot) {
    struct Caso {
        const char* nome;
        std::optional<QVariant> cabecalho;
        std::optional<QVariant> linha;
        bool grava;
    };
    // In "minus one line" the item is not RECUSADO, so its row is inserted first and -1 is
    // answered afterwards. The counts of 0 then come from the rollback of both header and line.
    const Caso casos[] = {
            {"null header", std::nullopt, QVariant(), true},
            {"null line", QVariant(), std::nullopt, true},
            {"zero header", QVariant(0), QVariant(), true},
            {"minus one line", QVariant(), QVariant(-1), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        g_retornoCabecalhoDoc = c.cabecalho;
        g_retornoLinhaDoc = c.linha;
        TfrmDocumentoTeste f;
        f.show();
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
        f.edtCliente->setText(QStringLiteral("ANA"));
        adiciona(f, QStringLiteral("LENTE"), 1);
        // Queued only for the refused case, since verifyConsumed would report an answer that no
        // dialog used.
        if (!c.grava) dialogs->answer(mrOk, QStringLiteral("Item recusado!"));
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        dialogs->verifyConsumed();
        EXPECT_EQ(f.Op, c.grava ? TOperacao::b : TOperacao::i);
        // A wrongly handled null would show here as a missing document, a wrongly handled -1 as a
        // line left behind.
        EXPECT_EQ(contaLinhas(QStringLiteral("tstDocumentoItem")), c.grava ? 1 : 0);
        EXPECT_EQ(contaLinhas(QStringLiteral("tstDocumento")), c.grava ? 1 : 0);
        exec(QStringLiteral("DELETE FROM tstDocumentoItem"));
        exec(QStringLiteral("DELETE FROM tstDocumento"));
    }
}

// Opening another record from the list must replace the lines of the previous one and, with
// RetornaDadosAoMudar on, run the lookups once for each record opened.
TEST_F(Documento, TheLinesAndLookupsFollowTheRecordShown) {
    criaDocumento(QStringLiteral("ANA"), {QStringLiteral("LENTE")});
    criaDocumento(QStringLiteral("BIA"), {QStringLiteral("ARMACAO"), QStringLiteral("ESTOJO")});
    TfrmDocumentoTeste f;
    f.RetornaDadosAoMudar = true;
    f.show();
    // Read after show, so lookups made while the form opens do not count.
    const int antes = f.consultasAuxiliares;
    // The list is ordered by idDocumento, so row 0 is ANA, created first, and row 1 is BIA.
    f.dbg->selectRow(0);
    QTest::keyClick(f.dbg, Qt::Key_Return);
    EXPECT_EQ(itensNaLista(f), QStringList{QStringLiteral("LENTEx1")});
    // Return in the grid opens the record on the data page, so the test goes back to the list to
    // pick the next.
    f.PGC->setCurrentWidget(f.tbsLista);
    f.dbg->selectRow(1);
    QTest::keyClick(f.dbg, Qt::Key_Return);
    EXPECT_EQ(itensNaLista(f),
              (QStringList{QStringLiteral("ARMACAOx1"), QStringLiteral("ESTOJOx1")}));
    EXPECT_EQ(f.consultasAuxiliares, antes + 2);
    // An insert starts with no lines.
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    EXPECT_TRUE(itensNaLista(f).isEmpty());
}

// Deletes from the list without opening the record. The query behind the list must then hold the
// remaining customer, and the deleted document's item must be gone while BIA's stays.
TEST_F(Documento, DeletingRereadsTheList) {
    criaDocumento(QStringLiteral("ANA"), {QStringLiteral("LENTE")});
    criaDocumento(QStringLiteral("BIA"), {QStringLiteral("ARMACAO")});
    TfrmDocumentoTeste f;
    f.show();
    f.dbg->selectRow(0);
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir este cadastro?"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(QStringLiteral("tstDocumento")), 1);
    // An assertion that stops the test, as reading nmCliente below needs a current row.
    ASSERT_EQ(f.QRY->RecordCount(), 1);
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("nmCliente")).AsString(), QStringLiteral("BIA"));
    EXPECT_EQ(itensGravados(), QStringList{QStringLiteral("ARMACAOx1")});
}
