// Company parameter sets: the secrets only a holder of the fiscal-settings
// operation sees, the company lookup, and the shops of a set rewritten all
// or nothing.
#include "PersonsTest.h"
#include "core/Segredo.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/TButtonedEdit.h"
#include "core/AbaAtribuicao.h"
#include "registrations/ufrmCadParametrosEmpresa.h"
#include "registrations/ufrmCadPessoaJuridica.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Everything Qt and the program write to the log while it is alive.
class CapturaLog {
public:
    // The list is shared by all instances, so lines from an earlier capture are dropped before the
    // handler starts to collect.
    CapturaLog() {
        linhas().clear();
        // Qt takes a plain function pointer here, so the lambda can capture nothing and reaches
        // the list through the static function. Messages are collected and not passed on to the
        // previous handler.
        m_anterior = qInstallMessageHandler(
                [](QtMsgType, const QMessageLogContext&, const QString& m) { linhas() << m; });
    }
    // Puts the earlier handler back, so that logging after this object's life goes where it went
    // before.
    ~CapturaLog() { qInstallMessageHandler(m_anterior); }
    // A static inside the function lets the handler, which has no object to work with, find the
    // list.
    static QStringList& linhas() {
        static QStringList l;
        return l;
    }

private:
    QtMessageHandler m_anterior;
};

// Turns 14 bare digits into the form shown on screen, in groups of 2, 3, 3, 4 and 2:
// 11222333444455 becomes 11.222.333/4444-55. The length is not checked, so the argument must have
// all 14 digits.
QString formatado(const QString& c) {
    return c.left(2) + u'.' + c.mid(2, 3) + u'.' + c.mid(5, 3) + u'/' + c.mid(8, 4) + u'-' +
           c.mid(12, 2);
}

} // namespace

// Prepares rows directly in the tables, drives the form by clicks and keys, and reads the tables
// again to see what was stored. Writing past the form also lets a test play the part of another
// workstation.
class ParametrosEmpresa : public PersonsTest {
protected:
    // The operation code that decides who sees the token and the password. It is taken from the
    // form, so tests and program use the same number.
    static constexpr int Fiscal = TfrmCadParametrosEmpresa::OperacaoParametrosFiscais;

    // Creates a person and a user with the same idPessoa. The person goes first because the user
    // row needs its id. The shop list shows the pair as login and name, for example "maria -
    // MARIA".
    int responsavel(const QString& nome, const QString& login) {
        const int id =
                scalar(QStringLiteral(
                               "INSERT INTO tbgPessoa (nmPessoa) VALUES (:n) RETURNING idPessoa"),
                       {{QStringLiteral("n"), nome}})
                        .toInt();
        exec(QStringLiteral("INSERT INTO segUsuario (idPessoa, nmLogin) VALUES (:id, :l)"),
             {{QStringLiteral("id"), id}, {QStringLiteral("l"), login}});
        return id;
    }
    // An id of 0 means that there is no company or no responsible, and it is stored as null.
    int loja(const QString& nome, int idPessoaJuridica = 0, int idResponsavel = 0) {
        // Counts on through all tests of the run, so codes are not reused between calls. Tests
        // should not expect a particular shop code.
        static int codigo = 0;
        return scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja, idPessoaJuridica, "
                                     "idResponsavel, idTipoLoja) "
                                     "VALUES (:cd, :n, :pj, :r, 1) RETURNING idLoja"),
                      {{QStringLiteral("cd"), ++codigo},
                       {QStringLiteral("n"), nome},
                       {QStringLiteral("pj"),
                        idPessoaJuridica > 0 ? QVariant(idPessoaJuridica) : QVariant()},
                       {QStringLiteral("r"),
                        idResponsavel > 0 ? QVariant(idResponsavel) : QVariant()}})
                .toInt();
    }
    // A set written straight to the table, its secrets sealed as the form seals them.
    int conjunto(int idPessoaJuridica, const QString& token = {}, const QString& senha = {}) {
        // An empty text becomes null and other text is sealed, so a set without a secret really
        // has none in the table.
        auto selado = [](const QString& t) {
            return t.isEmpty() ? QVariant() : QVariant(Segredo::Fecha(t));
        };
        // The fixed 5 days and 1.5 interest give the tests a known start. Saving 10 or 7 days is
        // then a visible change.
        return scalar(QStringLiteral("INSERT INTO tbgParametrosEmpresa (idPessoaJuridica, "
                                     "TokenIBPT, qtDiasJuros, vlJuros, "
                                     "nmGrupo, dsSenha) VALUES (:pj, :t, 5, 1.5, 'GRUPO', :s) "
                                     "RETURNING idParametrosEmpresa"),
                      {{QStringLiteral("pj"),
                        idPessoaJuridica > 0 ? QVariant(idPessoaJuridica) : QVariant()},
                       {QStringLiteral("t"), selado(token)},
                       {QStringLiteral("s"), selado(senha)}})
                .toInt();
    }
    // Writes the link without going through the procedure and its check for shops held by another
    // set. Tests use it for their starting state and for changes made from elsewhere while the
    // form is open.
    void vincula(int conjunto, int loja) {
        exec(QStringLiteral("INSERT INTO tbgParametrosEmpresaLoja (idLoja, idParametroEmpresa) "
                            "VALUES (:l, :p)"),
             {{QStringLiteral("l"), loja}, {QStringLiteral("p"), conjunto}});
    }
    // Sorted by shop id, so expected lists must be in ascending id order too.
    QList<int> lojasDe(int conjunto) {
        QList<int> out;
        const db::ResultSet r =
                conn().execute(QStringLiteral("SELECT idLoja FROM tbgParametrosEmpresaLoja "
                                              "WHERE idParametroEmpresa = %1 ORDER BY idLoja")
                                       .arg(conjunto));
        for (int i = 0; i < r.rowCount(); ++i) out << r.cell(i, 0).toInt();
        return out;
    }
    // A column name cannot be bound as a parameter, so it is put into the text of the query. The
    // id is still bound.
    QVariant coluna(int conjunto, const char* nome) {
        return scalar(QStringLiteral(
                              "SELECT %1 FROM tbgParametrosEmpresa WHERE idParametrosEmpresa = :id")
                              .arg(QLatin1String(nome)),
                      {{QStringLiteral("id"), conjunto}});
    }
    // Shows the set on the data tab, read-only.
    static void mostra(TfrmCadParametrosEmpresa& f, int id) {
        // A fatal assertion in a helper leaves the helper and not the test, so the caller goes on
        // after a failure here.
        ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idParametrosEmpresa"), id));
        // Selecting a tab that is already current signals no change. Going by way of the list
        // makes sure that the data tab is entered anew and loads this set.
        f.PGC->setCurrentWidget(f.tbsLista);
        f.PGC->setCurrentWidget(f.tbsDados);
    }
    static void altera(TfrmCadParametrosEmpresa& f, int id) {
        // The edit button acts on the current row, so the set is located before the click.
        ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idParametrosEmpresa"), id));
        QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
        ASSERT_EQ(f.Op, TOperacao::u);
    }
    // Shows the set's "Lojas" tab.
    static void lojas(TfrmCadParametrosEmpresa& f, int id, bool exibirTodas) {
        mostra(f, id);
        // The shops are on the second tab. It must be visible while a set is being viewed, and it
        // is hidden while one is edited.
        ASSERT_TRUE(f.pgcDados->isTabVisible(1));
        f.pgcDados->setCurrentWidget(f.tbsLojas);
        // A click behaves as the user would and makes the form fill the list again with the free
        // shops added.
        if (exibirTodas) f.chkExibirTodas->click();
    }
    // The list's items as "shop|company|responsible|x" (x when ticked).
    static QStringList itens(const TfrmCadParametrosEmpresa& f) {
        QStringList out;
        for (int i = 0; i < f.LsvLojas->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = f.LsvLojas->topLevelItem(i);
            // An untaken field leaves its place empty: a ticked shop without a responsible reads
            // "LOJA SUL|ALFA LTDA||x".
            out << it->text(0) + u'|' + it->text(1) + u'|' + it->text(2) + u'|' +
                            (it->checkState(0) == Qt::Checked ? QStringLiteral("x") : QString());
        }
        return out;
    }
    // Gives the ticks alone, in list order, with a dash for an unticked shop.
    static QStringList marcados(const TfrmCadParametrosEmpresa& f) {
        QStringList out;
        for (int i = 0; i < f.LsvLojas->topLevelItemCount(); ++i)
            out << (f.LsvLojas->topLevelItem(i)->checkState(0) == Qt::Checked
                            ? QStringLiteral("x")
                            : QStringLiteral("-"));
        return out;
    }
    // Finds the shop by the name in the first column and stops at the first match, so shop names
    // must differ within a test.
    static void marca(TfrmCadParametrosEmpresa& f, const QString& nomeLoja, bool marcado) {
        for (int i = 0; i < f.LsvLojas->topLevelItemCount(); ++i)
            if (f.LsvLojas->topLevelItem(i)->text(0) == nomeLoja) {
                f.LsvLojas->topLevelItem(i)->setCheckState(0,
                                                           marcado ? Qt::Checked : Qt::Unchecked);
                return;
            }
        // A name that is not listed counts as a failure. Otherwise a test could go on as if the
        // tick had been changed.
        ADD_FAILURE() << "no shop " << nomeLoja.toStdString() << " in the list";
    }
};

// ----------------------------------------------------------------- secrets

TEST_F(ParametrosEmpresa, OnlyAHolderOfTheFiscalCodeSeesAndChangesTheTokenAndPassword) {
    struct Caso {
        const char* nome;
        bool detentor;
        // What the data tab shows and what is stored after the token and the
        // password were typed over and the set saved.
        const char* tokenVisto;
        const char* senhaVista;
        const char* tokenGravado;
        const char* senhaGravada;
    };
    // Both cases type the same new secrets. For the holder they replace the old ones, and for the
    // other user the old ones must survive.
    const Caso casos[] = {
            {"holder", true, "TOKEN-ANTIGO", "senha-antiga", "TOKEN-NOVO", "senha-nova"},
            {"not a holder", false, "", "", "TOKEN-ANTIGO", "senha-antiga"},
    };
    const int alfa = pessoaJuridica(QStringLiteral("ALFA LTDA"), cnpj(11111112));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The user is set before the form is created, so the form works with these rights from the
        // start.
        logaCom(c.detentor ? QList<int>{Fiscal} : QList<int>{});
        // Each case gets its own set, because the first one changes the stored secrets.
        const int id =
                conjunto(alfa, QStringLiteral("TOKEN-ANTIGO"), QStringLiteral("senha-antiga"));
        TfrmCadParametrosEmpresa f;
        f.show();
        mostra(f, id);
        // The user without the operation sees empty fields although both values are stored.
        EXPECT_EQ(f.mmoToken->toPlainText(), QLatin1String(c.tokenVisto));
        EXPECT_EQ(f.bedtSenha->text(), QLatin1String(c.senhaVista));

        altera(f, id);
        EXPECT_FALSE(f.pgcDados->isTabVisible(1));
        EXPECT_EQ(f.mmoToken->isEnabled(), c.detentor);
        EXPECT_EQ(f.bedtSenha->isEnabled(), c.detentor);
        EXPECT_EQ(f.mmoToken->toPlainText(), QLatin1String(c.tokenVisto));
        // Whatever lands in the fields of a user who may not change them is never written.
        f.mmoToken->setPlainText(QStringLiteral("TOKEN-NOVO"));
        f.bedtSenha->setText(QStringLiteral("senha-nova"));
        // An ordinary field is changed as well, from 5 to 10. It proves that the save took place
        // for both users, so unchanged secrets cannot be explained by a save that did nothing.
        f.iedtDiasJuros->setValor(10);
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        ASSERT_EQ(f.Op, TOperacao::b);
        EXPECT_EQ(coluna(id, "qtDiasJuros").toInt(), 10);
        // The stored value is opened before comparing, since the table holds it sealed.
        EXPECT_EQ(Segredo::Abre(coluna(id, "TokenIBPT")), QLatin1String(c.tokenGravado));
        EXPECT_EQ(Segredo::Abre(coluna(id, "dsSenha")), QLatin1String(c.senhaGravada));
        EXPECT_TRUE(dialogs->messages.empty()) << dialogs->texts().join(u'|').toStdString();
    }
}

TEST_F(ParametrosEmpresa, AHolderClearsASecretWithAnEmptyText) {
    logaCom({Fiscal});
    const int id = conjunto(0, QStringLiteral("TOKEN"), QStringLiteral("senha"));
    TfrmCadParametrosEmpresa f;
    f.show();
    altera(f, id);
    // Blanks and not an empty string: the form has to trim the text before it decides that the
    // token was cleared.
    f.mmoToken->setPlainText(QStringLiteral("   "));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::b);
    // A cleared secret must be null, not a sealed empty text. The password was not touched and has
    // to stay.
    EXPECT_TRUE(coluna(id, "TokenIBPT").isNull());
    EXPECT_EQ(Segredo::Abre(coluna(id, "dsSenha")), QStringLiteral("senha"));
}

// A value this installation cannot open (another key, or written by hand) is
// reported, left closed and kept by a save rather than cleared.
TEST_F(ParametrosEmpresa, ASecretThatCannotBeOpenedIsKeptBySaving) {
    // The user holds the operation, so the fields disabled below are closed because of the stored
    // values and not for lack of rights.
    logaCom({Fiscal});
    const int id = conjunto(0);
    exec(QStringLiteral(
                 "UPDATE tbgParametrosEmpresa SET TokenIBPT = 'nao-selado', dsSenha = 'nao-selada' "
                 "WHERE idParametrosEmpresa = :id"),
         {{QStringLiteral("id"), id}});
    TfrmCadParametrosEmpresa f;
    f.show();
    // One message covers both values. It comes up while the set is being opened for editing, so
    // the answer is queued first.
    dialogs->answer(mrOk,
                    QStringLiteral("Não foi possível abrir o token e a senha deste cadastro"));
    altera(f, id);
    EXPECT_FALSE(f.mmoToken->isEnabled());
    EXPECT_FALSE(f.bedtSenha->isEnabled());
    EXPECT_TRUE(f.bedtSenha->text().isEmpty());
    // Changing another field forces a real update, which is where an empty password field could
    // wipe out the stored value.
    f.iedtDiasJuros->setValor(7);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::b);
    EXPECT_EQ(coluna(id, "qtDiasJuros").toInt(), 7);
    // Compared as raw text, because the value must come through the save unchanged and cannot be
    // opened anyway.
    EXPECT_EQ(coluna(id, "TokenIBPT").toString(), QStringLiteral("nao-selado"));
    EXPECT_EQ(coluna(id, "dsSenha").toString(), QStringLiteral("nao-selada"));
}

TEST_F(ParametrosEmpresa, SecretsAreStoredSealedAndNeverReachTheListMessagesOrLog) {
    // Capturing starts before the login and the creation of the form, so whatever they log is
    // examined too.
    CapturaLog log;
    logaCom({Fiscal});
    const QString token = QStringLiteral("tok-9f8e7d6c5b4a");
    const QString senha = QStringLiteral("S3nh@-do-grupo");
    TfrmCadParametrosEmpresa f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::i);
    EXPECT_TRUE(f.mmoToken->isEnabled());
    // The blanks and the line break around the token must be gone when it is opened again below.
    f.mmoToken->setPlainText(QStringLiteral("  ") + token + QStringLiteral("\n"));
    f.bedtSenha->setText(senha);
    f.edtGrupo->setText(QStringLiteral("GRUPO ALFA"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::b);
    // The key of the new row is known to the form after saving and is used to read the table
    // directly.
    const int id = f.ChaveID;
    ASSERT_GT(id, 0);

    // Sealed in the table; only the installation's key opens them.
    const QVariant tokenGravado = coluna(id, "TokenIBPT");
    const QVariant senhaGravada = coluna(id, "dsSenha");
    EXPECT_NE(tokenGravado.toString(), token);
    // Being different is not enough: the sealed text must not contain the token either.
    EXPECT_FALSE(tokenGravado.toString().contains(token));
    EXPECT_NE(senhaGravada.toString(), senha);
    EXPECT_TRUE(Segredo::Selado(tokenGravado));
    EXPECT_TRUE(Segredo::Selado(senhaGravada));
    EXPECT_EQ(Segredo::Abre(tokenGravado), token);
    EXPECT_EQ(Segredo::Abre(senhaGravada), senha);

    // Read back through the form.
    mostra(f, id);
    EXPECT_EQ(f.mmoToken->toPlainText(), token);
    EXPECT_EQ(f.bedtSenha->text(), senha);

    // The list holds neither, sealed or open: after the save, at start and after a search.
    auto semSegredos = [&](const char* quando) {
        // Looks at column names and at values. The names catch a secret column in the query even
        // when the list has no rows, and the values catch a secret delivered under another name.
        for (int c = 0; c < f.QRY->FieldCount(); ++c) {
            const QString campo = f.QRY->FieldName(c).toLower();
            EXPECT_NE(campo, QStringLiteral("tokenibpt")) << quando;
            EXPECT_NE(campo, QStringLiteral("dssenha")) << quando;
            for (int r = 0; r < f.QRY->RecordCount(); ++r) {
                const QString v = f.QRY->value(r, c).toString();
                // A sealed value is compared as a whole, while the open texts are searched for
                // inside longer values.
                EXPECT_FALSE(v == tokenGravado.toString() || v == senhaGravada.toString() ||
                             v.contains(token) || v.contains(senha))
                        << quando;
            }
        }
    };
    semSegredos("after saving");
    QTest::keyClick(f.dbg, Qt::Key_F5);
    // With an empty list the check of the values would pass without looking at anything.
    ASSERT_GT(f.QRY->RecordCount(), 0);
    semSegredos("refreshed");
    // The search is a separate way of filling the list, so its columns need the same check. The
    // saved set has no company, so the search by company name may well not return it.
    pesquisa(f, QStringLiteral("Razão Social"), QStringLiteral("A"));
    semSegredos("search");

    // Goes through all dialogs of the whole test, not just the last one.
    for (const MessageRequest& m : dialogs->messages) {
        EXPECT_FALSE(m.text.contains(token));
        EXPECT_FALSE(m.text.contains(senha));
    }
    for (const QString& linha : CapturaLog::linhas()) {
        EXPECT_FALSE(linha.contains(token)) << linha.toStdString();
        EXPECT_FALSE(linha.contains(senha)) << linha.toStdString();
        // The sealed form of the token has no place in the log either.
        EXPECT_FALSE(linha.contains(tokenGravado.toString()));
    }
}

TEST_F(ParametrosEmpresa, ThePasswordStaysMaskedUntilItsButtonIsPressed) {
    logaCom({Fiscal});
    // Two sets with different passwords, so the test can move from one to the other with the
    // password left visible.
    const int a = conjunto(0, {}, QStringLiteral("senha-a"));
    const int b = conjunto(0, {}, QStringLiteral("senha-b"));
    TfrmCadParametrosEmpresa f;
    f.show();
    altera(f, a);
    EXPECT_EQ(f.bedtSenha->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f.bedtSenha->text(), QStringLiteral("senha-a"));
    // The button switches back and forth: the first press shows the password and the second masks
    // it again.
    f.bedtSenha->RightButton->trigger();
    EXPECT_EQ(f.bedtSenha->echoMode(), QLineEdit::Normal);
    f.bedtSenha->RightButton->trigger();
    EXPECT_EQ(f.bedtSenha->echoMode(), QLineEdit::Password);
    // The third press leaves the password visible before cancelling. The next set can then start
    // masked just because the form resets it.
    f.bedtSenha->RightButton->trigger();
    QTest::mouseClick(f.tbtCancela, Qt::LeftButton);
    // Another set, or a new one, starts masked again.
    mostra(f, b);
    EXPECT_EQ(f.bedtSenha->echoMode(), QLineEdit::Password);
    // Shown once more, so that starting a new set also begins from the visible state.
    f.bedtSenha->RightButton->trigger();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    EXPECT_EQ(f.bedtSenha->echoMode(), QLineEdit::Password);
}

TEST_F(ParametrosEmpresa, APasswordShownWhileTypingIsMaskedAgainBySaving) {
    logaCom({Fiscal});
    const int a = conjunto(0, {}, QStringLiteral("senha-a"));
    TfrmCadParametrosEmpresa f;
    f.show();
    altera(f, a);
    // The password is made visible before the new text is typed, so masking it after the save has
    // to be the work of the save.
    f.bedtSenha->RightButton->trigger();
    ASSERT_EQ(f.bedtSenha->echoMode(), QLineEdit::Normal);
    f.bedtSenha->setText(QStringLiteral("senha-nova"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::b);
    EXPECT_EQ(Segredo::Abre(coluna(a, "dsSenha")), QStringLiteral("senha-nova"));
    EXPECT_EQ(f.bedtSenha->echoMode(), QLineEdit::Password);
}

// ---------------------------------------------------------- company and list

TEST_F(ParametrosEmpresa, ASetIsSavedWithOrWithoutItsCompany) {
    struct Caso {
        const char* nome;
        bool escolheEmpresa;
    };
    const Caso casos[] = {{"without a company", false}, {"with the company picked", true}};
    const QString cdCNPJ = cnpj(11111112);
    const int alfa =
            pessoaJuridica(QStringLiteral("ALFA LTDA"), cdCNPJ, QStringLiteral("ÓTICA ALFA"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmCadParametrosEmpresa f;
        f.show();
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
        ASSERT_EQ(f.Op, TOperacao::i);
        if (c.escolheEmpresa) {
            // The handler has to be in place before the button is pressed, since the lookup runs
            // modally and returns just when the dialog is closed.
            dialogs->onModal(QStringLiteral("TfrmCadPessoaJuridica"), [alfa](QDialog& d) {
                // The cast to a reference throws if another kind of dialog was opened under this
                // name.
                auto& pj = dynamic_cast<TfrmCadPessoaJuridica&>(d);
                EXPECT_TRUE(pj.Secundaria);
                EXPECT_TRUE(pj.flLoja);
                d.show();
                // The dialog is shown first, because a child of a hidden window is not visible in
                // any case. After that, an invisible toolbar means that the lookup itself hides
                // it.
                EXPECT_FALSE(pj.ToolBar1->isVisible());
                // Without the company in the list the lookup is cancelled, and the checks of the
                // picked company then fail.
                if (!pj.QRY->Locate(QStringLiteral("idPessoa"), alfa))
                    return static_cast<int>(mrCancel);
                // Enter on the grid chooses the row and closes the dialog. Its result is handed
                // back as if a user had done it.
                QTest::keyClick(pj.dbg, Qt::Key_Return);
                return d.result();
            });
            f.bedtRazao->RightButton->trigger();
            EXPECT_EQ(f.idPessoaJuridica, alfa);
            EXPECT_EQ(f.bedtRazao->text(), QStringLiteral("ALFA LTDA"));
            EXPECT_EQ(f.edtNmFantasia->text(), QStringLiteral("ÓTICA ALFA"));
            EXPECT_EQ(f.medtCNPJ->text(), formatado(cdCNPJ));
            EXPECT_TRUE(Local->Coringa.isEmpty());
        }
        f.fedtJuros->setValor(2.5);
        f.iedtDiasJuros->setValor(3);
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        ASSERT_EQ(f.Op, TOperacao::b);
        EXPECT_TRUE(dialogs->messages.empty()) << dialogs->texts().join(u'|').toStdString();
        // Here null and 0 both read as 0, so the check of the column below is what tells whether a
        // missing company is stored as null.
        EXPECT_EQ(f.SPI.ParamByName(QStringLiteral("@idPessoaJuridica")).Value.toInt(),
                  c.escolheEmpresa ? alfa : 0);
        const int id = f.ChaveID;
        ASSERT_GT(id, 0);
        if (c.escolheEmpresa)
            EXPECT_EQ(coluna(id, "idPessoaJuridica").toInt(), alfa);
        else
            EXPECT_TRUE(coluna(id, "idPessoaJuridica").isNull());
        EXPECT_DOUBLE_EQ(coluna(id, "vlJuros").toDouble(), 2.5);
        EXPECT_EQ(coluna(id, "qtDiasJuros").toInt(), 3);
        // The saved set is the one the list shows, with or without a company.
        ASSERT_EQ(f.QRY->RecordCount(), 1);
        // The new set must be the current row right after saving, without a refresh.
        EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("idParametrosEmpresa")).AsInteger(), id);
        QTest::keyClick(f.dbg, Qt::Key_F5);
        // A query that joined the companies strictly would drop a set that has none, so the set
        // must be found again after the list is reloaded.
        EXPECT_TRUE(f.QRY->Locate(QStringLiteral("idParametrosEmpresa"), id));
    }
}

TEST_F(ParametrosEmpresa, TheCnpjColumnShowsTheCompanysCnpjFormatted) {
    const QString alfa = cnpj(11111112);
    const QString beta = cnpj(22222223);
    // Two companies show that the column follows the row and the data tab follows the set.
    const int a = conjunto(pessoaJuridica(QStringLiteral("ALFA LTDA"), alfa));
    const int b = conjunto(pessoaJuridica(QStringLiteral("BETA LTDA"), beta));
    TfrmCadParametrosEmpresa f;
    f.show();
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idParametrosEmpresa"), a));
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("CNPJ")).AsString(), formatado(alfa));
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idParametrosEmpresa"), b));
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("CNPJ")).AsString(), formatado(beta));
    mostra(f, b);
    EXPECT_EQ(f.medtCNPJ->text(), formatado(beta));

    // These are the third to eighth digits, without punctuation. The shown form has a dot between
    // the fifth and sixth digit, so the search has to compare bare digits and not the formatted
    // text.
    pesquisa(f, QStringLiteral("CNPJ"), alfa.mid(2, 6));
    // The base class must be named, because the coluna of this fixture, which reads the table,
    // hides the one that reads the list.
    EXPECT_EQ(PersonsTest::coluna(f, QStringLiteral("CNPJ")), QStringList{formatado(alfa)});
}

// ------------------------------------------------------------------ shops

class LojasDoConjunto : public ParametrosEmpresa {
protected:
    // Gives set A the shop centro and set B the shop norte, and leaves sul and bairro free. The
    // shops differ in having a company or a responsible, so empty columns turn up in the list as
    // well. They are created in the order centro, norte, sul, bairro, which the expected lists
    // ordered by id follow.
    void SetUp() override {
        ParametrosEmpresa::SetUp();
        const int pjA = pessoaJuridica(QStringLiteral("ALFA LTDA"), cnpj(11111112));
        const int pjB = pessoaJuridica(QStringLiteral("BETA LTDA"), cnpj(22222223));
        const int gerente = responsavel(QStringLiteral("MARIA"), QStringLiteral("maria"));
        A = conjunto(pjA);
        B = conjunto(pjB);
        centro = loja(QStringLiteral("LOJA CENTRO"), pjA, gerente);
        norte = loja(QStringLiteral("LOJA NORTE"), pjB);
        sul = loja(QStringLiteral("LOJA SUL"), pjA);
        bairro = loja(QStringLiteral("LOJA BAIRRO"), 0, gerente);
        vincula(A, centro);
        vincula(B, norte);
    }

public:
    // Public because the lambdas in a test's case table read these ids through a reference to this
    // class. A test is a derived class and could not reach protected members that way.
    int A = 0, B = 0, centro = 0, norte = 0, sul = 0, bairro = 0;
};

TEST_F(LojasDoConjunto, TheListOffersTheSetsShopsAndTheFreeOnesNeverAnotherSetsShop) {
    struct Caso {
        const char* nome;
        bool exibirTodas;
        QStringList itens;
    };
    // The expected lists are in order of name, not of id. LOJA NORTE must be missing from both,
    // since it belongs to the other set.
    const Caso casos[] = {
            {"only the set's shops, all ticked",
             false,
             {QStringLiteral("LOJA CENTRO|ALFA LTDA|maria - MARIA|x")}},
            {"with the free ones",
             true,
             {QStringLiteral("LOJA BAIRRO||maria - MARIA|"),
              QStringLiteral("LOJA CENTRO|ALFA LTDA|maria - MARIA|x"),
              QStringLiteral("LOJA SUL|ALFA LTDA||")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmCadParametrosEmpresa f;
        f.show();
        lojas(f, A, c.exibirTodas);
        EXPECT_EQ(itens(f), c.itens);
    }
    // The other set sees its own shop and the same free ones.
    TfrmCadParametrosEmpresa f;
    f.show();
    lojas(f, B, true);
    EXPECT_EQ(itens(f), (QStringList{QStringLiteral("LOJA BAIRRO||maria - MARIA|"),
                                     QStringLiteral("LOJA NORTE|BETA LTDA||x"),
                                     QStringLiteral("LOJA SUL|ALFA LTDA||")}));
}

TEST_F(LojasDoConjunto, MarkAndUnmarkAllTicksAndUnticksEveryShop) {
    TfrmCadParametrosEmpresa f;
    f.show();
    lojas(f, A, true);
    ASSERT_EQ(marcados(f),
              (QStringList{QStringLiteral("-"), QStringLiteral("x"), QStringLiteral("-")}));
    // From a mixed state, one click ticks the three shops, and the next click unticks them,
    // including the one that was ticked at the start.
    f.chkMarcarTodas->click();
    ASSERT_TRUE(f.chkMarcarTodas->isChecked());
    EXPECT_EQ(marcados(f),
              (QStringList{QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x")}));
    f.chkMarcarTodas->click();
    EXPECT_EQ(marcados(f),
              (QStringList{QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")}));
    // Nothing is written until "Gravar".
    EXPECT_EQ(lojasDe(A), QList<int>{centro});
}

TEST_F(LojasDoConjunto, GravarRewritesTheLinksFromTheTickedShops) {
    struct Caso {
        const char* nome;
        bool exibirTodas;
        QStringList marcar;
        QStringList desmarcar;
        // The ids exist just after SetUp has run, so the expectation is a function of the fixture.
        // Lambdas without captures convert to this pointer type.
        QList<int> (*esperado)(const LojasDoConjunto&);
        QStringList lista; // the list filled again afterwards (all shops unticked "Exibir Todos")
    };
    const Caso casos[] = {
            {"a free shop added",
             true,
             {QStringLiteral("LOJA SUL"), QStringLiteral("LOJA BAIRRO")},
             {},
             [](const LojasDoConjunto& t) {
                 return QList<int>{t.centro, t.sul, t.bairro};
             },
             {QStringLiteral("LOJA BAIRRO||maria - MARIA|x"),
              QStringLiteral("LOJA CENTRO|ALFA LTDA|maria - MARIA|x"),
              QStringLiteral("LOJA SUL|ALFA LTDA||x")}},
            {"every shop unticked",
             false,
             {},
             {QStringLiteral("LOJA CENTRO")},
             [](const LojasDoConjunto&) { return QList<int>{}; },
             {}},
            {"nothing changed",
             true,
             {},
             {},
             [](const LojasDoConjunto& t) { return QList<int>{t.centro}; },
             {QStringLiteral("LOJA CENTRO|ALFA LTDA|maria - MARIA|x")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The case before has rewritten the links, so each case is put back to set A holding
        // centro alone.
        exec(QStringLiteral("DELETE FROM tbgParametrosEmpresaLoja WHERE idParametroEmpresa = :a"),
             {{QStringLiteral("a"), A}});
        vincula(A, centro);
        TfrmCadParametrosEmpresa f;
        f.show();
        lojas(f, A, c.exibirTodas);
        // The free shops can be ticked because the list was opened with all shops shown. With the
        // short list marca would report them as missing.
        for (const QString& l : c.marcar) marca(f, l, true);
        for (const QString& l : c.desmarcar) marca(f, l, false);
        QTest::mouseClick(f.btnGravaLojas, Qt::LeftButton);
        QList<int> esperado = c.esperado(*this);
        // lojasDe answers by ascending id, so the expectation is sorted the same way and the case
        // table need not care about the order.
        std::sort(esperado.begin(), esperado.end());
        EXPECT_EQ(lojasDe(A), esperado);
        EXPECT_EQ(lojasDe(B), QList<int>{norte});
        EXPECT_TRUE(f.btnGravaLojas->isEnabled());
        // Saving switches back to the short list, so what is compared next is the set's own shops,
        // read again.
        EXPECT_FALSE(f.chkExibirTodas->isChecked());
        EXPECT_EQ(itens(f), c.lista);
        EXPECT_TRUE(dialogs->messages.empty()) << dialogs->texts().join(u'|').toStdString();
    }
}

TEST_F(LojasDoConjunto, GravarOnAnEmptyListRemovesNothing) {
    // Set A starts without shops, and with the free ones not shown its list is empty.
    exec(QStringLiteral("DELETE FROM tbgParametrosEmpresaLoja WHERE idParametroEmpresa = :a"),
         {{QStringLiteral("a"), A}});
    TfrmCadParametrosEmpresa f;
    f.show();
    lojas(f, A, false);
    ASSERT_EQ(f.LsvLojas->topLevelItemCount(), 0);
    // Another workstation links a shop meanwhile; the empty list does not undo it.
    vincula(A, sul);
    QTest::mouseClick(f.btnGravaLojas, Qt::LeftButton);
    // An empty list must be told apart from a list whose shops were all unticked. The latter
    // removes the links, while this one has nothing to say about them, so the link made meanwhile
    // stays and appears in the refilled list.
    EXPECT_EQ(lojasDe(A), QList<int>{sul});
    EXPECT_EQ(itens(f), QStringList{QStringLiteral("LOJA SUL|ALFA LTDA||x")});
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->texts().join(u'|').toStdString();
}

TEST_F(LojasDoConjunto, AShopGrabbedByAnotherSetMeanwhileLeavesEveryLinkAsItWas) {
    // Set A now holds two shops, so that the save has something to remove as well as something to
    // add.
    vincula(A, sul);
    TfrmCadParametrosEmpresa f;
    f.show();
    lojas(f, A, true);
    // One shop is added and another removed in the same save. When the addition is refused, the
    // removal of LOJA SUL must be undone with it.
    marca(f, QStringLiteral("LOJA BAIRRO"), true);
    marca(f, QStringLiteral("LOJA SUL"), false);
    // Another workstation gives the shop to the other set before "Gravar".
    vincula(B, bairro);
    // The dialog is recognised by the shop's name, so the message has to say which shop was
    // refused.
    dialogs->answer(mrOk, QStringLiteral("LOJA BAIRRO"));
    QTest::mouseClick(f.btnGravaLojas, Qt::LeftButton);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
    // Both sets are as they were before the save: A keeps centro and sul, and bairro stays with B.
    EXPECT_EQ(lojasDe(A), (QList<int>{centro, sul}));
    EXPECT_EQ(lojasDe(B), (QList<int>{norte, bairro}));
    // After a failure the button must be usable again and the list read anew, so the user can
    // correct the choice and retry.
    EXPECT_TRUE(f.btnGravaLojas->isEnabled());
    EXPECT_FALSE(f.chkExibirTodas->isChecked());
    EXPECT_EQ(itens(f), (QStringList{QStringLiteral("LOJA CENTRO|ALFA LTDA|maria - MARIA|x"),
                                     QStringLiteral("LOJA SUL|ALFA LTDA||x")}));
}

TEST_F(LojasDoConjunto, LinkingAShopRefusesOneThatAnotherSetHolds) {
    struct Caso {
        const char* nome;
        int conjunto;
        int loja;
        bool aceita;
    };
    // The cases run one after the other on the same tables, so the accepted link of sul is still
    // there for the later ones and for the final check.
    const Caso casos[] = {
            {"a free shop", A, sul, true},
            {"the set's own shop again", A, centro, true},
            {"another set's shop", A, norte, false},
            {"an unknown shop", A, 999999, false},
            {"an unknown set", 999999, bairro, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        db::StoredProc sp(&conn(), QStringLiteral("SPItbgParametrosEmpresaLoja"));
        sp.ParamByName(QStringLiteral("@idParametroEmpresa")).Value = c.conjunto;
        sp.ParamByName(QStringLiteral("@idLoja")).Value = c.loja;
        sp.ExecProc();
        // The answer must be -1 exactly when a refusal is expected. An accepted link may answer
        // any other number.
        EXPECT_EQ(sp.Retorno().toInt() == -1, !c.aceita);
    }
    // Linking centro a second time was accepted but must not add a second row, which would show
    // here as a repeated id.
    EXPECT_EQ(lojasDe(A), (QList<int>{centro, sul}));
    EXPECT_EQ(lojasDe(B), QList<int>{norte});
}

TEST_F(LojasDoConjunto, DeletingASetFreesItsShops) {
    TfrmCadParametrosEmpresa f;
    f.show();
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idParametrosEmpresa"), A));
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir este cadastro?"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    // The query gives null when no row is found, which means that the set is gone.
    EXPECT_TRUE(scalar(QStringLiteral(
                               "SELECT 1 FROM tbgParametrosEmpresa WHERE idParametrosEmpresa = :a"),
                       {{QStringLiteral("a"), A}})
                        .isNull());
    // The links have to go with the set, or the shop would stay bound to a set that no longer
    // exists. Those of the other set are left alone.
    EXPECT_EQ(lojasDe(A), QList<int>{});
    EXPECT_EQ(lojasDe(B), QList<int>{norte});
    // The freed shop is offered to the other set.
    lojas(f, B, true);
    // contains compares whole entries, so the missing x at the end also proves that the freed shop
    // is offered unticked.
    EXPECT_TRUE(itens(f).contains(QStringLiteral("LOJA CENTRO|ALFA LTDA|maria - MARIA|")));
}
