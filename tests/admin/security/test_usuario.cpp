// The user registration: passwords, expiry, logins, locations and the
// assignment pages, and who may change group memberships.
#include "SegurancaTest.h"
#include "core/FormRegistry.h"
#include "core/Seguranca.h"
#include "core/Senha.h"
#include "core/AbaAtribuicao.h"
#include "core/ufrmAlteraSenha.h"
#include "admin/ufrmCadFuncao.h"
#include "admin/ufrmCadUsuario.h"
#include "platform/ui/DBGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The natural-person registration as the user form uses it in pick mode.
class TfrmCadPessoaFisicaFalsa : public TfrmCad_SP {
public:
    // Adds the one search criterion the tests use. The P in P.nmPessoa is the alias given to
    // tbgPessoa in MontaQry, so the two must stay in step.
    explicit TfrmCadPessoaFisicaFalsa(QWidget* parent = nullptr) : TfrmCad_SP(parent) {
        setWindowTitle(QStringLiteral("Cadastro de Pessoa Física"));
        Localiza.Adiciona(QStringLiteral("Nome"), QStringLiteral("P.nmPessoa"));
    }
    void MontaQry(bool PreencherCampos) override {
        // Narrows the list to one person when the fields are to be filled or when the opener set
        // LocalizaID. An unset dynamic property reads as an invalid QVariant, hence false.
        const bool soUma = PreencherCampos || property("LocalizaID").toBool();
        // The request is used up here. If it stayed set, the later search by name would still be
        // limited to the person the window opened on.
        setProperty("LocalizaID", false);
        // The inner join leaves out people with no natural-person row.
        MontaLista(QStringLiteral("SELECT P.idPessoa, P.nmPessoa FROM tbgPessoa P JOIN "
                                  "tbgPessoaFisica F ON F.idPessoa = P.idPessoa"),
                   QStringLiteral("P.idPessoa"), QStringLiteral("P.nmPessoa"), soUma);
    }
    // Puts the key of the current row into ChaveID, the field the user registration's tests read
    // as the record shown.
    void SetFields() override {
        ChaveID = QRY->FieldByName(QStringLiteral("idPessoa")).AsInteger();
    }
};

// The same day twice, as the form writes it and as a date to compare with the database. SetUp sets
// the clock from DataHoje, so a change to one of them needs the other changed too.
const QString Hoje = QStringLiteral("03/06/2024");
const QDate DataHoje(2024, 6, 3);

} // namespace

class Usuarios : public SegurancaTest {
protected:
    void SetUp() override {
        SegurancaTest::SetUp();
        // Registered under the real class name, so opening the person registration by that name
        // gives the fake. The clock is fixed because the expiry rules count from today.
        FormRegistry::instance().add<TfrmCadPessoaFisicaFalsa>(
                QStringLiteral("TfrmCadPessoaFisica"));
        setClock(QDateTime(DataHoje, QTime(10, 0)));
        vendedor = criaFuncao(QStringLiteral("VENDEDOR"));
    }

    // Picks the person in the natural-person registration, searching it by
    // name. `atual`: the person the registration must open on.
    void escolhePessoa(TfrmCadUsuario& f, const QString& nome, const QString& atual = {}) {
        // The callback is set first because the window opens inside trigger() on the last line,
        // which returns after the callback has finished.
        dialogs->onModal(QStringLiteral("TfrmCadPessoaFisica"), [=](QDialog& d) {
            auto& p = static_cast<TfrmCad_SP&>(d);
            EXPECT_TRUE(p.Secundaria);
            d.show();
            // When updating, the registration must open on the user's present person alone: one
            // row, with that name. The search that follows must then reach other people.
            if (!atual.isEmpty()) {
                EXPECT_EQ(p.QRY->RecordCount(), 1);
                EXPECT_EQ(p.QRY->FieldByName(QStringLiteral("nmPessoa")).AsString(), atual);
            }
            p.EdtTextoLocaliza->setText(nome);
            QTest::mouseClick(p.BtnLocaliza, Qt::LeftButton);
            // The search may find more than one person, as "BEATRIZ LIMA" is also the start of
            // "BEATRIZ LIMA SOUZA"; Locate moves to the wanted row.
            EXPECT_TRUE(p.QRY->Locate(QStringLiteral("nmPessoa"), nome));
            // Confirms through the form's own handler, which sets the dialog result returned on
            // the next line.
            p.btnOKClick();
            return d.result();
        });
        f.bedtNomeBotao->trigger();
    }
    // Chooses both entries by key, not by position, so the lists may change without breaking the
    // tests. The save refuses a user who lacks either of them.
    void escolheLojaEFuncao(TfrmCadUsuario& f) {
        TGeral::LocalizaItemComboBox(f.cmbLoja, lojaMatriz);
        TGeral::LocalizaItemComboBox(f.cmbFuncao, vendedor);
    }
    // A new user through the form.
    void inclui(TfrmCadUsuario& f, const QString& pessoa, const QString& login,
                const QString& senha) {
        // Goes through the whole entry without checking the outcome. A test that expects a refusal
        // queues the answer before calling this, as the message comes up inside the last click.
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
        escolhePessoa(f, pessoa);
        f.edtLogin->setText(login);
        f.edtSenha->setText(senha);
        escolheLojaEFuncao(f);
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    }
    // The form showing the user of this login, ready to edit.
    void altera(TfrmCadUsuario& f, const QString& login) {
        // The list has to be loaded before Locate can find the login. A failed ASSERT leaves this
        // helper but not the test that called it.
        f.show();
        ASSERT_TRUE(f.QRY->Locate(QStringLiteral("nmLogin"), login));
        QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
        ASSERT_EQ(f.Op, TOperacao::u);
    }
    // The form on the data tab of the user of this login, in browse mode.
    void mostra(TfrmCadUsuario& f, const QString& login) {
        // Opens the data tab without entering an edit, which is what the assignment pages need.
        // The last check makes sure the key has followed the row, since those pages write for that
        // person.
        f.show();
        ASSERT_TRUE(f.QRY->Locate(QStringLiteral("nmLogin"), login));
        f.PGC->setCurrentWidget(f.tbsDados);
        ASSERT_EQ(f.ChaveID, f.QRY->FieldByName(QStringLiteral("idPessoa")).AsInteger());
    }
    // Reads one column of the user's row. The column name goes into the SQL text because it cannot
    // be bound, so callers pass literals. Null comes back for an empty column and also when the
    // person has no user row.
    QVariant coluna(int idPessoa, const char* campo) {
        return scalar(QStringLiteral("SELECT %1 FROM segUsuario WHERE idPessoa = :p")
                              .arg(QLatin1String(campo)),
                      {{QStringLiteral("p"), idPessoa}});
    }
    // Reads the column as a date, dropping the time of day. A null becomes an invalid QDate, equal
    // to QDate(), so the tests can write "no date" as that value.
    QDate data(int idPessoa, const char* campo) {
        db::Query q(&conn());
        q.SQL.setText(QStringLiteral("SELECT %1 AS d FROM segUsuario WHERE idPessoa = :p")
                              .arg(QLatin1String(campo)));
        q.ParamByName(QStringLiteral("p")).Value = idPessoa;
        q.Open();
        return q.FieldByName(QStringLiteral("d")).IsNull()
                       ? QDate()
                       : q.FieldByName(QStringLiteral("d")).AsDate();
    }
    // A complete user whose password is `senha`.
    int usuario(const QString& nome, const QString& login,
                const QString& senha = QStringLiteral("segredo1")) {
        // Completes the user made by criaUsuarioPF with a password, a function and an expiry. The
        // expiry, 1 December 2024, lies within a year of the test clock, so a save that leaves it
        // alone gives no warning. Returns the person's key, which is also the user's.
        const int id = criaUsuarioPF(nome, login);
        exec(QStringLiteral("UPDATE segUsuario SET dsSenha = :s, idFuncao = :f, dtVencimentoSenha "
                            "= '2024-12-01 00:00:00' "
                            "WHERE idPessoa = :p"),
             {{QStringLiteral("s"), Senha::GeraDigest(senha)},
              {QStringLiteral("f"), vendedor},
              {QStringLiteral("p"), id}});
        return id;
    }
    // Finds an item by the text of its first column. On a miss it records the failure and returns
    // null, so use it for entries the page is known to list.
    static QTreeWidgetItem* item(QTreeWidget* lista, const QString& texto) {
        for (int i = 0; i < lista->topLevelItemCount(); ++i)
            if (lista->topLevelItem(i)->text(0) == texto) return lista->topLevelItem(i);
        ADD_FAILURE() << "no item " << texto.toStdString();
        return nullptr;
    }
    // Top to bottom, so a comparison covers the order too.
    static QStringList textos(QTreeWidget* lista) {
        QStringList out;
        for (int i = 0; i < lista->topLevelItemCount(); ++i) out << lista->topLevelItem(i)->text(0);
        return out;
    }
    // Key of the function each test user receives, made anew by SetUp for each test.
    int vendedor = 0;
};

// ------------------------------------------------------------- passwords

TEST_F(Usuarios, ANewUserGetsAnArgon2idDigestAndAPasswordExpiredToday) {
    logaCom({});
    // Just a person, with no user row yet; saving the form is what creates the user.
    criaPessoa(QStringLiteral("ANA SOUZA"));
    TfrmCadUsuario f;
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Cadastro de Usuários"));
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    // A new user starts with today as the expiry, before anything is typed.
    EXPECT_EQ(f.EdtDtVencimentoSenha->text(), Hoje);
    escolhePessoa(f, QStringLiteral("ANA SOUZA"));
    EXPECT_EQ(f.bedtNome->text(), QStringLiteral("ANA SOUZA"));
    f.edtLogin->setText(QStringLiteral("ANA"));
    f.edtSenha->setText(QStringLiteral("Primeira#1"));
    // Typed to prove that it is ignored: the password is being set for someone else, so today's
    // date is stored.
    f.EdtDtVencimentoSenha->setText(QStringLiteral("31/12/2030"));
    escolheLojaEFuncao(f);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);

    const int ana =
            scalar(QStringLiteral("SELECT idPessoa FROM segUsuario WHERE nmLogin = 'ANA'")).toInt();
    // Stops here if the save failed, since the reads below need a real key.
    ASSERT_GT(ana, 0);
    // An Argon2id digest contains a random salt, so it cannot be compared with a fixed string. The
    // prefix shows the algorithm and Verifica shows that the password matches.
    const QString digest = coluna(ana, "dsSenha").toString();
    EXPECT_TRUE(digest.startsWith(QStringLiteral("$argon2id$"))) << digest.toStdString();
    EXPECT_EQ(Senha::Verifica(QStringLiteral("Primeira#1"), digest), Senha::Resultado::Confere);
    EXPECT_EQ(data(ana, "dtVencimentoSenha"), DataHoje);
    EXPECT_EQ(coluna(ana, "idUsuarioCadastra").toInt(), Local->idUsuario);
    EXPECT_EQ(coluna(ana, "idLoja").toInt(), lojaMatriz);
    EXPECT_EQ(coluna(ana, "idFuncao").toInt(), vendedor);
    // A service point left unchosen is stored as null, and so is a user who was never made
    // inactive.
    EXPECT_TRUE(coluna(ana, "idUnidade").isNull());
    EXPECT_TRUE(coluna(ana, "dtInativo").isNull());
    // Shown again after the save, the password is a placeholder.
    EXPECT_EQ(f.ChaveID, ana);
    // The text equals the form's current placeholder, not the password just typed, and the edit
    // hides its characters.
    EXPECT_EQ(f.edtSenha->text(), f.SenhaMascara());
    EXPECT_EQ(f.edtSenha->echoMode(), QLineEdit::Password);
}

// The edit holds a placeholder unrelated to the stored digest; left alone the
// digest stays, anything typed (even the same password) becomes a new digest.
TEST_F(Usuarios, ThePasswordPlaceholderRevealsNothingStored) {
    const int bia = usuario(QStringLiteral("BEATRIZ LIMA"), QStringLiteral("BIA"),
                            QStringLiteral("segredo1"));
    const QString digest = coluna(bia, "dsSenha").toString();
    TfrmCadUsuario f;
    altera(f, QStringLiteral("BIA"));
    const QString mascara = f.edtSenha->text();
    // 32 characters is also the length of an MD5 in hexadecimal, so the length alone does not rule
    // out a value derived from a secret. The loop below compares it with such values.
    EXPECT_EQ(mascara.size(), 32);
    // Compares with the stored digest, its MD5 and the MD5 of the password. Case is ignored
    // because hexadecimal may be written either way, and the second check catches a placeholder
    // cut out of the digest.
    for (const QString& segredo :
         {digest, Senha::MD5Hex(digest), Senha::MD5Hex(QStringLiteral("segredo1"))}) {
        EXPECT_NE(mascara.compare(segredo, Qt::CaseInsensitive), 0);
        EXPECT_FALSE(segredo.contains(mascara, Qt::CaseInsensitive));
    }
    EXPECT_FALSE(f.QRY->FindField(QStringLiteral("dsSenha")).has_value())
            << "the list never reads digests";
    // Saved with the edit untouched: the placeholder must be recognised and not hashed as if it
    // were a password.
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(coluna(bia, "dsSenha").toString(), digest);
    EXPECT_NE(f.edtSenha->text(), mascara) << "a new placeholder each time a user is shown";

    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    // The same password typed again counts as a change. A new salt gives a different digest, yet
    // the password still verifies against it.
    f.edtSenha->setText(QStringLiteral("segredo1"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    const QString novo = coluna(bia, "dsSenha").toString();
    EXPECT_NE(novo, digest);
    EXPECT_EQ(Senha::Verifica(QStringLiteral("segredo1"), novo), Senha::Resultado::Confere);
}

// A password set by an administrator for someone else must be replaced at that
// user's next login; one's own keeps the expiry typed.
TEST_F(Usuarios, ANewPasswordForSomeoneElseExpiresAtOnce) {
    const int bia = usuario(QStringLiteral("BEATRIZ LIMA"), QStringLiteral("BIA"));
    const int eu = usuario(QStringLiteral("ZECA ADMIN"), QStringLiteral("ZECA"));
    // Set without a login, so that ZECA is the person at the keyboard and BIA is someone else.
    Local->idUsuario = eu;
    struct Caso {
        int pessoa;
        const char* login;
        QDate vencimento;
    };
    // Both cases type the same password and the same expiry, so whose user it is makes the only
    // difference: BIA gets 03/06/2024, today, and ZECA keeps 30/09/2024.
    for (const Caso& c : {Caso{bia, "BIA", DataHoje}, Caso{eu, "ZECA", QDate(2024, 9, 30)}}) {
        TfrmCadUsuario f;
        altera(f, QString::fromLatin1(c.login));
        f.EdtDtVencimentoSenha->setText(QStringLiteral("30/09/2024"));
        f.edtSenha->setText(QStringLiteral("Trocada#9"));
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        EXPECT_EQ(data(c.pessoa, "dtVencimentoSenha"), c.vencimento) << c.login;
        EXPECT_EQ(Senha::Verifica(QStringLiteral("Trocada#9"),
                                  coluna(c.pessoa, "dsSenha").toString()),
                  Senha::Resultado::Confere);
    }
}

// ------------------------------------------------------------- dates

TEST_F(Usuarios, ExpiryAndInactiveDatesOnUpdate) {
    const int bia = usuario(QStringLiteral("BEATRIZ LIMA"), QStringLiteral("BIA"));
    struct Caso {
        const char* nome;
        const char* vencimento;
        const char* inativo;
        QDate vencimentoGravado;
        QDate inativoGravado;
        bool avisa;
    };
    // Today is 03/06/2024, so the latest expiry allowed is 03/06/2025. That very day passes
    // without a warning, while 04/07/2025 is stored as 03/06/2025. The empty mask means no date
    // and is stored as null in either field.
    const Caso casos[] = {
            {"one year ahead stays", "03/06/2025", "  /  /    ", QDate(2025, 6, 3), QDate(), false},
            {"beyond a year is brought back", "04/07/2025", "10/06/2024", QDate(2025, 6, 3),
             QDate(2024, 6, 10), true},
            {"blank is no expiry", "  /  /    ", "  /  /    ", QDate(), QDate(), false},
    };
    for (const Caso& c : casos) {
        TfrmCadUsuario f;
        altera(f, QStringLiteral("BIA"));
        f.EdtDtVencimentoSenha->setText(QString::fromLatin1(c.vencimento));
        f.EdtDtInativo->setText(QString::fromLatin1(c.inativo));
        // The answer is queued just for the case that expects the warning.
        if (c.avisa)
            dialogs->answer(
                    mrOk,
                    QStringLiteral("O vencimento da senha será ajustado para no máximo 1 ano!"));
        // The message list goes on growing through the loop, so each case counts what its own save
        // added.
        const size_t antes = dialogs->messages.size();
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        EXPECT_EQ(dialogs->messages.size() - antes, c.avisa ? 1u : 0u) << c.nome;
        // The warning informs and does not stop the save: it carries no error icon, and the dates
        // below are written.
        if (c.avisa) {
            EXPECT_EQ(ultimaMensagem().icon, MsgIcon::None) << c.nome;
        }
        EXPECT_EQ(data(bia, "dtVencimentoSenha"), c.vencimentoGravado) << c.nome;
        EXPECT_EQ(data(bia, "dtInativo"), c.inativoGravado) << c.nome;
    }
}

TEST_F(Usuarios, TheExpiryIsBroughtBackWhenTheCursorLeavesIt) {
    usuario(QStringLiteral("BEATRIZ LIMA"), QStringLiteral("BIA"));
    TfrmCadUsuario f;
    altera(f, QStringLiteral("BIA"));
    f.activateWindow();
    f.EdtDtVencimentoSenha->setFocus();
    f.EdtDtVencimentoSenha->setText(QStringLiteral("01/01/2030"));
    dialogs->answer(mrOk,
                    QStringLiteral("O vencimento da senha será ajustado para no máximo 1 ano!"));
    // The event is sent directly, so the test does not depend on the window system really moving
    // the focus.
    QFocusEvent saida(QEvent::FocusOut);
    QApplication::sendEvent(f.EdtDtVencimentoSenha, &saida);
    // Corrected in the edit itself, with no save: 01/01/2030 becomes one year from today.
    EXPECT_EQ(f.EdtDtVencimentoSenha->text(), QStringLiteral("03/06/2025"));
}

TEST_F(Usuarios, WhatTheSaveRefuses) {
    // Stored in small letters while the first case types "ANA", so the refusal shows that logins
    // are compared without regard to case.
    usuario(QStringLiteral("ANA SOUZA"), QStringLiteral("ana"));
    usuario(QStringLiteral("BEATRIZ LIMA"), QStringLiteral("BIA"));
    struct Caso {
        const char* nome;
        const char* login;
        const char* inativo;
        const char* vencimento;
        bool semLoja;
        bool semFuncao;
        const char* mensagem;
        MsgIcon icone;
    };
    // Each case breaks one rule and leaves the other fields as they were, so the message can come
    // from that rule alone. 31/02/2024 has the right shape but is no day of the calendar.
    const Caso casos[] = {
            {"a login another user has, in any case", "ANA", "", "", false, false,
             "Já existe um usuário com o login 'ANA'. Não é possível gravar.", MsgIcon::Error},
            {"an impossible inactive date", "BIA", "31/02/2024", "", false, false,
             "A data do campo 'Inativo Desde' está errada!", MsgIcon::Error},
            {"an impossible expiry", "BIA", "", "31/02/2024", false, false,
             "A data do campo 'Vencimento da Senha' está errada!", MsgIcon::Error},
            {"no shop", "BIA", "", "", true, false, "Informe a loja do usuário!",
             MsgIcon::Information},
            {"no function", "BIA", "", "", false, true, "Informe a função do usuário!",
             MsgIcon::Information},
    };
    for (const Caso& c : casos) {
        TfrmCadUsuario f;
        altera(f, QStringLiteral("BIA"));
        f.edtLogin->setText(QString::fromLatin1(c.login));
        // An empty string in the table means that the field is left as it was loaded, not that it
        // is cleared.
        if (*c.inativo) f.EdtDtInativo->setText(QString::fromLatin1(c.inativo));
        if (*c.vencimento) f.EdtDtVencimentoSenha->setText(QString::fromLatin1(c.vencimento));
        // Index 0 is the entry that stands for no choice, in both lists.
        if (c.semLoja) f.cmbLoja->setCurrentIndex(0);
        if (c.semFuncao) f.cmbFuncao->setCurrentIndex(0);
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        EXPECT_EQ(ultimaMensagem().text, QString::fromUtf8(c.mensagem)) << c.nome;
        EXPECT_EQ(ultimaMensagem().icon, c.icone) << c.nome;
        // A refused save stays in update mode, so the user can correct the field. Cancelling then
        // ends the edit, and since nothing was stored the next case finds BIA again.
        EXPECT_EQ(f.Op, TOperacao::u) << c.nome;
        f.tbtCancelaClick();
    }
}

TEST_F(Usuarios, KeepingOrRecasingOnesOwnLoginIsAllowed) {
    const int bia = usuario(QStringLiteral("BEATRIZ LIMA"), QStringLiteral("Bia"));
    // The search for a duplicate has to leave out the user's own row, or the unchanged login would
    // already be refused. The second value differs just in case and must be stored as typed.
    for (const char* login : {"Bia", "BIA"}) {
        TfrmCadUsuario f;
        altera(f, QStringLiteral("Bia"));
        f.edtLogin->setText(QString::fromLatin1(login));
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        EXPECT_EQ(coluna(bia, "nmLogin").toString(), QString::fromLatin1(login));
        // Puts the login back for the next round. With no WHERE it touches the whole table, which
        // here holds a single user, as the count at the end confirms.
        exec(QStringLiteral("UPDATE segUsuario SET nmLogin = 'Bia'"));
    }
    // A new user with a login already taken is refused.
    criaPessoa(QStringLiteral("BIANCA"));
    TfrmCadUsuario f;
    f.show();
    // The message quotes the login as typed, BIA, though the table holds Bia.
    dialogs->answer(
            mrOk, QStringLiteral("Já existe um usuário com o login 'BIA'. Não é possível gravar."));
    inclui(f, QStringLiteral("BIANCA"), QStringLiteral("BIA"), QStringLiteral("x"));
    // BIANCA remains a person without a user.
    EXPECT_EQ(contaLinhas(QStringLiteral("segUsuario")), 1);
}

// ------------------------------------------------------------- locations

TEST_F(Usuarios, ShopsFollowTheRegionAndServicePointsTheShop) {
    const int norte =
            scalar(QStringLiteral(
                           "INSERT INTO tbgRegiao (nmRegiao) VALUES ('NORTE') RETURNING idRegiao"))
                    .toInt();
    const int sul =
            scalar(QStringLiteral(
                           "INSERT INTO tbgRegiao (nmRegiao) VALUES ('SUL') RETURNING idRegiao"))
                    .toInt();
    // One shop in each region, plus LOJA MATRIZ, which shows up below among all shops but not
    // under NORTE.
    const int belem = criaLoja(QStringLiteral("BELÉM"), norte);
    criaLoja(QStringLiteral("PORTO ALEGRE"), sul);
    exec(QStringLiteral("INSERT INTO tbgUnidade (cdUnidade, nmUnidade, idLoja) VALUES (1, "
                        "'QUIOSQUE DOCAS', :l)"),
         {{QStringLiteral("l"), belem}});
    TfrmCadUsuario f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    auto itens = [](QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        return out;
    };
    EXPECT_EQ(itens(f.cmbRegiao), (QStringList{QStringLiteral("-- TODAS AS REGIÕES"),
                                               QStringLiteral("NORTE"), QStringLiteral("SUL")}));
    // With no region chosen the list holds the shops of all regions, in name order after the
    // heading entry.
    EXPECT_EQ(itens(f.cmbLoja),
              (QStringList{QStringLiteral("- TODAS AS LOJAS -"), QStringLiteral("BELÉM"),
                           QStringLiteral("LOJA MATRIZ"), QStringLiteral("PORTO ALEGRE")}));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is emitted by hand to make the form react.
    f.cmbRegiao->setCurrentIndex(1);
    emit f.cmbRegiao->activated(1);
    EXPECT_EQ(itens(f.cmbLoja),
              (QStringList{QStringLiteral("- TODAS AS LOJAS -"), QStringLiteral("BELÉM")}));
    // No shop is chosen yet, so the service points hold just their heading. Choosing BELÉM, entry
    // 1 of the filtered list, brings in its kiosk.
    EXPECT_EQ(itens(f.cmbUnidade), QStringList{QStringLiteral("- UNIDADE DO USUÁRIO -")});
    f.cmbLoja->setCurrentIndex(1);
    emit f.cmbLoja->activated(1);
    EXPECT_EQ(itens(f.cmbUnidade), (QStringList{QStringLiteral("- UNIDADE DO USUÁRIO -"),
                                                QStringLiteral("QUIOSQUE DOCAS")}));
}

TEST_F(Usuarios, TheFunctionCanBePickedInItsRegistration) {
    FormRegistry::instance().add<TfrmCadFuncao>(QStringLiteral("TfrmCadFuncao"));
    const int optometrista = criaFuncao(QStringLiteral("OPTOMETRISTA"));
    const int bia = usuario(QStringLiteral("BEATRIZ LIMA"), QStringLiteral("BIA"));
    TfrmCadUsuario f;
    altera(f, QStringLiteral("BIA"));
    // Plays the user inside the function registration: it opens in pick mode, the row is found by
    // name and OK returns it.
    dialogs->onModal(QStringLiteral("TfrmCadFuncao"), [&](QDialog& d) {
        auto& funcoes = static_cast<TfrmCadFuncao&>(d);
        EXPECT_TRUE(funcoes.Secundaria);
        d.show();
        EXPECT_TRUE(
                funcoes.QRY->Locate(QStringLiteral("nmFuncao"), QStringLiteral("OPTOMETRISTA")));
        funcoes.btnOKClick();
        return d.result();
    });
    QTest::mouseClick(f.btnFuncao, Qt::LeftButton);
    // The pick must show in the combo box at once; the save then stores its key.
    EXPECT_EQ(f.cmbFuncao->currentText(), QStringLiteral("OPTOMETRISTA"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(coluna(bia, "idFuncao").toInt(), optometrista);
}

TEST_F(Usuarios, TheCorporateAccountIsOneOfTheActiveCorporateUsers) {
    // Three accounts, one of them inactive since 2023. The keys do not follow the order of the
    // logins, so a list sorted by key would differ from the one expected.
    for (const auto& [id, nome, login, inativo] :
         {std::tuple{7, "CARLOS ROCHA", "crocha", false}, std::tuple{8, "ANTIGO", "antigo", true},
          std::tuple{9, "BRUNA DIAS", "bdias", false}}) {
        exec(QStringLiteral(
                     "INSERT INTO dbCorporativo.TbgPessoa (idPessoa, nmPessoa) VALUES (:i, :n)"),
             {{QStringLiteral("i"), id}, {QStringLiteral("n"), QString::fromUtf8(nome)}});
        // A null dtInativo marks an active account.
        exec(QStringLiteral("INSERT INTO dbCorporativo.SegUsuario (idPessoa, nmLogin, dtInativo) "
                            "VALUES (:i, :l, :d)"),
             {{QStringLiteral("i"), id},
              {QStringLiteral("l"), QString::fromUtf8(login)},
              {QStringLiteral("d"),
               inativo ? QVariant(QDateTime(QDate(2023, 1, 1), QTime(0, 0))) : QVariant()}});
    }
    const int bia = usuario(QStringLiteral("BEATRIZ LIMA"), QStringLiteral("BIA"));
    TfrmCadUsuario f;
    altera(f, QStringLiteral("BIA"));
    QStringList itens;
    for (int i = 0; i < f.cmbUsuario->count(); ++i) itens << f.cmbUsuario->itemText(i);
    // The inactive account is missing and the others are sorted by login: bdias, key 9, comes
    // before crocha, key 7.
    EXPECT_EQ(itens, (QStringList{QStringLiteral("- USUÁRIO NO 'dbCorporativo' -"),
                                  QStringLiteral("bdias - BRUNA DIAS"),
                                  QStringLiteral("crocha - CARLOS ROCHA")}));
    // Position 2 is crocha, and 7 is its key, so the test would notice a position stored in place
    // of a key.
    f.cmbUsuario->setCurrentIndex(2);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(coluna(bia, "idUsuarioCorporativo").toInt(), 7);

    // Found by the login of that account.
    f.cmbLocalizaPor->setCurrentIndex(
            f.cmbLocalizaPor->findText(QStringLiteral("Conta do Pelquar")));
    // CARLOS is in the name of the account's owner but not in the login, so this search must find
    // nothing; "croc", a part of the login, finds the user.
    f.EdtTextoLocaliza->setText(QStringLiteral("CARLOS"));
    QTest::mouseClick(f.BtnLocaliza, Qt::LeftButton);
    EXPECT_EQ(f.QRY->RecordCount(), 0);
    f.EdtTextoLocaliza->setText(QStringLiteral("croc"));
    QTest::mouseClick(f.BtnLocaliza, Qt::LeftButton);
    ASSERT_EQ(f.QRY->RecordCount(), 1);
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("dsUsuario")).AsString(),
              QStringLiteral("BIA - BEATRIZ LIMA"));

    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    // The heading entry removes the link, which is stored as null and not as 0.
    f.cmbUsuario->setCurrentIndex(0);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_TRUE(coluna(bia, "idUsuarioCorporativo").isNull());
}

// Picking another person while updating moves the user, its login and its
// assignments to that person.
TEST_F(Usuarios, PickingAnotherPersonMovesTheUser) {
    const int antiga = usuario(QStringLiteral("BEATRIZ LIMA"), QStringLiteral("BIA"));
    const int g = criaGrupo(QStringLiteral("CAIXAS"));
    associa(antiga, g);
    // A shop as well as a group, so that both kinds of assignment are seen to move.
    exec(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:p, :l)"),
         {{QStringLiteral("p"), antiga}, {QStringLiteral("l"), lojaMatriz}});
    const int nova = criaPessoa(QStringLiteral("BEATRIZ LIMA SOUZA"));
    TfrmCadUsuario f;
    altera(f, QStringLiteral("BIA"));
    escolhePessoa(f, QStringLiteral("BEATRIZ LIMA SOUZA"), QStringLiteral("BEATRIZ LIMA"));
    // Until the save the new person is held apart: ChaveID goes on naming the row being edited,
    // and becomes the new key once the save has moved everything.
    EXPECT_EQ(f.idPessoaNova, nova);
    EXPECT_EQ(f.ChaveID, antiga);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    // The old person no longer has a login, so the user has moved and was not copied.
    EXPECT_TRUE(coluna(antiga, "nmLogin").isNull());
    EXPECT_EQ(coluna(nova, "nmLogin").toString(), QStringLiteral("BIA"));
    EXPECT_EQ(gruposDe(nova), QList<int>{g});
    EXPECT_EQ(chaves(QStringLiteral("SELECT idLoja FROM segUsuarioLoja WHERE idPessoa = :k"), nova),
              QList<int>{lojaMatriz});
    EXPECT_EQ(f.ChaveID, nova);
}

// ------------------------------------------------------------- assignment pages

TEST_F(Usuarios, GroupsPage) {
    // Grants the operation that allows memberships to be changed; without it Gravar would be
    // disabled on this page.
    logaCom({Seguranca::OperacaoUsuariosDosGrupos});
    const int bia = usuario(QStringLiteral("BEATRIZ LIMA"), QStringLiteral("BIA"));
    const int caixas = criaGrupo(QStringLiteral("CAIXAS"));
    const int gerentes = criaGrupo(QStringLiteral("GERENTES"));
    exec(QStringLiteral("UPDATE segGrupo SET dsGrupo = '  Gerentes de loja  ' WHERE idGrupo = :g"),
         {{QStringLiteral("g"), gerentes}});
    TfrmCadUsuario f;
    mostra(f, QStringLiteral("BIA"));
    f.pgcDados->setCurrentWidget(f.tbsGrupos);
    TAbaAtribuicao& aba = *f.tbsGrupos;
    EXPECT_TRUE(aba.btnGravar->isEnabled());
    EXPECT_EQ(aba.lista->topLevelItemCount(), 0);
    // Nothing listed: Gravar changes nothing.
    associa(bia, caixas);
    // The membership was added behind the page's back, after the empty list was loaded. Taking
    // that empty list as "no groups" would delete it. The page leaves the table alone and reloads,
    // and so shows CAIXAS.
    QTest::mouseClick(aba.btnGravar, Qt::LeftButton);
    EXPECT_EQ(gruposDe(bia), QList<int>{caixas});
    EXPECT_EQ(textos(aba.lista), QStringList{QStringLiteral("CAIXAS")});

    QTest::mouseClick(aba.chbExibirTodos, Qt::LeftButton);
    // Only the first two entries are compared because other groups can exist besides the ones made
    // here.
    EXPECT_EQ(textos(aba.lista).mid(0, 2),
              (QStringList{QStringLiteral("CAIXAS"), QStringLiteral("GERENTES")}));
    // The blanks around the description are stored but not shown.
    EXPECT_EQ(item(aba.lista, QStringLiteral("GERENTES"))->text(1),
              QStringLiteral("Gerentes de loja"));
    item(aba.lista, QStringLiteral("GERENTES"))->setCheckState(0, Qt::Checked);
    item(aba.lista, QStringLiteral("CAIXAS"))->setCheckState(0, Qt::Unchecked);
    // Bold follows the tick at once, before anything is saved.
    EXPECT_TRUE(item(aba.lista, QStringLiteral("GERENTES"))->font(0).bold());
    EXPECT_FALSE(item(aba.lista, QStringLiteral("CAIXAS"))->font(0).bold());
    QTest::mouseClick(aba.btnGravar, Qt::LeftButton);
    EXPECT_EQ(gruposDe(bia), QList<int>{gerentes});
    // After a save the page goes back to listing the user's own groups, so CAIXAS disappears.
    EXPECT_FALSE(aba.chbExibirTodos->isChecked());
    EXPECT_EQ(textos(aba.lista), QStringList{QStringLiteral("GERENTES")});

    // Every one at once, and none.
    QTest::mouseClick(aba.chbExibirTodos, Qt::LeftButton);
    // Here the list holds all groups, so ticking them all must give as many memberships as there
    // are rows in segGrupo.
    QTest::mouseClick(aba.chbMarcarTodos, Qt::LeftButton);
    ASSERT_TRUE(aba.chbMarcarTodos->isChecked());
    QTest::mouseClick(aba.btnGravar, Qt::LeftButton);
    EXPECT_EQ(gruposDe(bia).size(), contaLinhas(QStringLiteral("segGrupo")));
    // Unticking them all removes the memberships. This differs from the first save in the test,
    // where the list itself was empty and nothing was touched.
    QTest::mouseClick(aba.chbMarcarTodos, Qt::LeftButton);
    QTest::mouseClick(aba.btnGravar, Qt::LeftButton);
    EXPECT_TRUE(gruposDe(bia).isEmpty());
}

// Every group of the user goes first and the ticked ones come back: when one
// of them fails, the user keeps the groups he had.
TEST_F(Usuarios, AFailedGroupsWriteLeavesTheUserAsHeWas) {
    logaCom({Seguranca::OperacaoUsuariosDosGrupos});
    const int bia = usuario(QStringLiteral("BEATRIZ LIMA"), QStringLiteral("BIA"));
    const int caixas = criaGrupo(QStringLiteral("CAIXAS"));
    const int atendentes = criaGrupo(QStringLiteral("ATENDENTES")); // listed before CAIXAS
    associa(bia, caixas);
    TfrmCadUsuario f;
    mostra(f, QStringLiteral("BIA"));
    f.pgcDados->setCurrentWidget(f.tbsGrupos);
    TAbaAtribuicao& aba = *f.tbsGrupos;
    QTest::mouseClick(aba.chbExibirTodos, Qt::LeftButton);
    item(aba.lista, QStringLiteral("ATENDENTES"))->setCheckState(0, Qt::Checked);
    // The group is removed while the page still shows it ticked, so writing its membership must
    // fail. Its rows in segOperacaoGrupo go first because they refer to it.
    exec(QStringLiteral("DELETE FROM segOperacaoGrupo WHERE idGrupo = :g"),
         {{QStringLiteral("g"), atendentes}});
    exec(QStringLiteral("DELETE FROM segGrupo WHERE idGrupo = :g"),
         {{QStringLiteral("g"), atendentes}});
    // Just the start of the message is given, as the rest is the text of the database error.
    dialogs->answer(mrOk, QStringLiteral("Erro: "));
    QTest::mouseClick(aba.btnGravar, Qt::LeftButton);
    EXPECT_EQ(ultimaMensagem().icon, MsgIcon::Error);
    // CAIXAS had already been removed when the write failed, so finding it here shows that the
    // whole change was undone.
    EXPECT_EQ(gruposDe(bia), QList<int>{caixas});
    EXPECT_TRUE(aba.btnGravar->isEnabled());
    // The list was read again from the database: the group that no longer exists is gone and the
    // old one is shown.
    EXPECT_EQ(textos(aba.lista), QStringList{QStringLiteral("CAIXAS")});
}

// A window that opens the user registration to pick a user, with only its
// toolbar hidden, still shows the groups page: without the right to change
// memberships nothing is written there, by the button or any other way.
TEST_F(Usuarios, WithoutTheRightNoPathChangesGroups) {
    const int bia = usuario(QStringLiteral("BEATRIZ LIMA"), QStringLiteral("BIA"));
    const int admins = criaGrupo(QStringLiteral("ADMINISTRADORES"));
    // The group carries the very right in question, so joining it would let a user grant himself
    // the rest.
    concede(admins, Seguranca::OperacaoUsuariosDosGrupos);
    logaCom({100000117, 100000032}); // collection areas and users, not memberships
    const int eu = Local->idUsuario;

    // Tries the same write in both ways of opening the form: it checks that Gravar is disabled,
    // ticks the group, enables the button by force and clicks. The refusal must then come from the
    // write itself.
    auto tentaPelaAba = [&](TfrmCadUsuario& f, const QString& login) {
        ASSERT_TRUE(f.QRY->Locate(QStringLiteral("nmLogin"), login));
        f.PGC->setCurrentWidget(f.tbsDados);
        f.pgcDados->setCurrentWidget(f.tbsGrupos);
        TAbaAtribuicao& aba = *f.tbsGrupos;
        EXPECT_FALSE(aba.btnGravar->isEnabled());
        QTest::mouseClick(aba.chbExibirTodos, Qt::LeftButton);
        item(aba.lista, QStringLiteral("ADMINISTRADORES"))->setCheckState(0, Qt::Checked);
        // However the write is reached, it is refused where it happens.
        aba.btnGravar->setEnabled(true);
        dialogs->answer(mrOk, QStringLiteral("Sem permissão para alterar os grupos dos usuários!"));
        QTest::mouseClick(aba.btnGravar, Qt::LeftButton);
        EXPECT_EQ(ultimaMensagem().icon, MsgIcon::Error);
    };

    {
        // Pick mode, as the collection-area form opens it.
        TfrmCadUsuario f;
        f.Secundaria = true;
        f.OcultarBarraSuperior();
        // The window is awaited by the name frmCadUsuario here, while the other modals above are
        // awaited by class name.
        dialogs->onModal(QStringLiteral("frmCadUsuario"), [&](QDialog& d) {
            d.show();
            EXPECT_FALSE(f.ToolBar1->isVisible());
            tentaPelaAba(f, QStringLiteral("BIA"));
            return mrCancel;
        });
        // Shows the form as a modal window, so the callback above runs inside this call.
        Local->ShowModal(f);
    }
    // Opened from the menu, on oneself.
    exec(QStringLiteral("UPDATE segUsuario SET idLoja = :l, nmLogin = 'EU' WHERE idPessoa = :p"),
         {{QStringLiteral("l"), lojaMatriz}, {QStringLiteral("p"), eu}});
    {
        TfrmCadUsuario f;
        f.show();
        tentaPelaAba(f, QStringLiteral("EU"));
    }
    EXPECT_TRUE(gruposDe(bia).isEmpty());
    // Checks for this one group, not for an empty list, because the logged-in user may belong to
    // the group that gave him his rights.
    EXPECT_FALSE(gruposDe(eu).contains(admins));
}

// Held when the window opened, revoked before Gravar: refused.
TEST_F(Usuarios, TheRightIsTheOneHeldWhenWriting) {
    const int bia = usuario(QStringLiteral("BEATRIZ LIMA"), QStringLiteral("BIA"));
    criaGrupo(QStringLiteral("CAIXAS"));
    logaCom({Seguranca::OperacaoUsuariosDosGrupos});
    TfrmCadUsuario f;
    mostra(f, QStringLiteral("BIA"));
    f.pgcDados->setCurrentWidget(f.tbsGrupos);
    TAbaAtribuicao& aba = *f.tbsGrupos;
    // Confirms that the right was held when the page opened; otherwise the refusal below would
    // prove nothing new.
    ASSERT_TRUE(aba.btnGravar->isEnabled());
    QTest::mouseClick(aba.chbExibirTodos, Qt::LeftButton);
    item(aba.lista, QStringLiteral("CAIXAS"))->setCheckState(0, Qt::Checked);
    // Takes the operations away from all groups while the window stays open. The button is still
    // enabled, so the right has to be read again at the moment of writing.
    exec(QStringLiteral("DELETE FROM segOperacaoGrupo"));
    dialogs->answer(mrOk, QStringLiteral("Sem permissão para alterar os grupos dos usuários!"));
    QTest::mouseClick(aba.btnGravar, Qt::LeftButton);
    EXPECT_TRUE(gruposDe(bia).isEmpty());
}

// The shops page lists only shops with a responsible user; the user's other
// shops are not lost by saving it.
TEST_F(Usuarios, ShopsPageKeepsTheShopsItDoesNotList) {
    const int gerente = usuario(QStringLiteral("GIL GERENTE"), QStringLiteral("GIL"));
    const int centro = criaLoja(QStringLiteral("CENTRO"), {}, gerente);
    const int bairro = criaLoja(QStringLiteral("BAIRRO"), {}, gerente);
    const int semGerente = criaLoja(QStringLiteral("QUIOSQUE"));
    const int bia = usuario(QStringLiteral("BEATRIZ LIMA"), QStringLiteral("BIA"));
    // BIA starts with one shop the page lists and one it does not, as QUIOSQUE has no responsible
    // user.
    for (int l : {centro, semGerente})
        exec(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:p, :l)"),
             {{QStringLiteral("p"), bia}, {QStringLiteral("l"), l}});
    TfrmCadUsuario f;
    mostra(f, QStringLiteral("BIA"));
    f.pgcDados->setCurrentWidget(f.tbsLojas);
    TAbaAtribuicao& aba = *f.tbsLojas;
    EXPECT_EQ(textos(aba.lista), QStringList{QStringLiteral("CENTRO")});
    // The second column shows the responsible user as login and name.
    EXPECT_EQ(aba.lista->topLevelItem(0)->text(1), QStringLiteral("GIL - GIL GERENTE"));
    QTest::mouseClick(aba.chbExibirTodos, Qt::LeftButton);
    // Even with all entries shown, QUIOSQUE is missing, so its link cannot be read back from the
    // ticks.
    EXPECT_EQ(textos(aba.lista), (QStringList{QStringLiteral("BAIRRO"), QStringLiteral("CENTRO")}));
    item(aba.lista, QStringLiteral("BAIRRO"))->setCheckState(0, Qt::Checked);
    item(aba.lista, QStringLiteral("CENTRO"))->setCheckState(0, Qt::Unchecked);
    QTest::mouseClick(aba.btnGravar, Qt::LeftButton);
    // CENTRO was unticked and is gone, BAIRRO was ticked and is in, and QUIOSQUE is kept though
    // the page never showed it. The rows come in key order, which is the order in which the shops
    // were created.
    EXPECT_EQ(
            chaves(QStringLiteral(
                           "SELECT idLoja FROM segUsuarioLoja WHERE idPessoa = :k ORDER BY idLoja"),
                   bia),
            (QList<int>{bairro, semGerente}));
}

TEST_F(Usuarios, CentresPage) {
    const int bia = usuario(QStringLiteral("BEATRIZ LIMA"), QStringLiteral("BIA"));
    const int surfacagem =
            scalar(QStringLiteral(
                           "INSERT INTO labCentroResponsabilidade (nmCentroResponsabilidade, "
                           "dsCentroResponsabilidade) VALUES ('SURFAÇAGEM', 'Lentes') RETURNING "
                           "idCentroResponsabilidade"))
                    .toInt();
    TfrmCadUsuario f;
    mostra(f, QStringLiteral("BIA"));
    f.pgcDados->setCurrentWidget(f.tbsCentro);
    TAbaAtribuicao& aba = *f.tbsCentro;
    // Empty at first because the page lists what the user already has; the centre appears once all
    // entries are asked for.
    EXPECT_EQ(aba.lista->topLevelItemCount(), 0);
    QTest::mouseClick(aba.chbExibirTodos, Qt::LeftButton);
    item(aba.lista, QStringLiteral("SURFAÇAGEM"))->setCheckState(0, Qt::Checked);
    QTest::mouseClick(aba.btnGravar, Qt::LeftButton);
    EXPECT_EQ(chaves(QStringLiteral("SELECT idCentroResponsabilidade FROM labUsuarioCentro WHERE "
                                    "idPessoa = :k"),
                     bia),
              QList<int>{surfacagem});
    EXPECT_EQ(textos(aba.lista), QStringList{QStringLiteral("SURFAÇAGEM")});
}

// ------------------------------------------------------------- end to end

// An administrator creates an operation, a group with it and a user in that
// group; at the user's next login the menu item of that operation is enabled.
TEST_F(Usuarios, TheMenuFollowsAtTheNextLogin) {
    logaCom({Seguranca::OperacaoUsuariosDosGrupos});
    const int admin = Local->idUsuario;
    // The operation is entered in the table first, then given to the group, then reached by the
    // user through the group.
    exec(QStringLiteral("INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000059, 'Mapa "
                        "de Vendas')"));
    const int g = criaGrupo(QStringLiteral("SUPERVISORES"));
    concede(g, 100000059);
    criaPessoa(QStringLiteral("DANI COSTA"));
    {
        TfrmCadUsuario f;
        f.show();
        // After the save the form still shows the new user, so the groups page that follows writes
        // for DANI.
        inclui(f, QStringLiteral("DANI COSTA"), QStringLiteral("DANI"),
               QStringLiteral("Dani2024!"));
        f.pgcDados->setCurrentWidget(f.tbsGrupos);
        QTest::mouseClick(f.tbsGrupos->chbExibirTodos, Qt::LeftButton);
        item(f.tbsGrupos->lista, QStringLiteral("SUPERVISORES"))->setCheckState(0, Qt::Checked);
        QTest::mouseClick(f.tbsGrupos->btnGravar, Qt::LeftButton);
    }
    const int dani =
            scalar(QStringLiteral("SELECT idPessoa FROM segUsuario WHERE nmLogin = 'DANI'"))
                    .toInt();
    // The menu item tied to that operation; its state is what the test follows from here on.
    QAction* mapa = itemDeMenu(100000059);
    Local->DesabilitaOperacoes(janelaPrincipal.get());
    EXPECT_FALSE(mapa->isEnabled()) << "the administrator does not have it";

    // Dani's first login: the password typed by the administrator is accepted
    // and must be replaced at once.
    dialogs->answer(mrOk, QStringLiteral("ATENÇÃO! SUA SENHA EXPIROU!"));
    dialogs->onModal(QStringLiteral("TfrmAlteraSenha"), [](QDialog& d) {
        auto& f = dynamic_cast<TfrmAlteraSenha&>(d);
        f.EdtSenhaAtual->setText(QStringLiteral("Dani2024!"));
        f.EdtSenhaNova->setText(QStringLiteral("SoEuSei#7"));
        f.EdtSenhaNova2->setText(QStringLiteral("SoEuSei#7"));
        QTest::mouseClick(f.btnOK, Qt::LeftButton);
        return f.result();
    });
    dialogs->answer(mrOk, QStringLiteral("A sua senha foi alterada com sucesso!"));
    // Typed in small letters although the user was saved as DANI, so the login also ignores case.
    ASSERT_TRUE(Local->Fazer_Login(QStringLiteral("dani"), QStringLiteral("Dani2024!")));
    EXPECT_EQ(Local->idUsuario, dani);
    // Two steps in this order: the first loads the operations of the user now logged in, the
    // second applies them to the menu. Without the first the menu would still follow the
    // administrator's rights.
    Local->SelecionaOperacoes();
    Local->DesabilitaOperacoes(janelaPrincipal.get());
    EXPECT_TRUE(mapa->isEnabled());
    EXPECT_NE(dani, admin);
}

TEST_F(Usuarios, PickModeReturnsTheUserAndItsDescription) {
    // A second user who comes earlier by name, so returning the first row would not pass for
    // returning the one picked.
    usuario(QStringLiteral("ANA SOUZA"), QStringLiteral("ANA"));
    const int bia = usuario(QStringLiteral("BEATRIZ LIMA"), QStringLiteral("BIA"));
    TfrmCadUsuario f;
    f.Secundaria = true;
    f.OcultarBarraSuperior();
    // Locates BIA and confirms; the values read after ShowModal show that the pick stays in the
    // form once it has closed.
    dialogs->onModal(QStringLiteral("frmCadUsuario"), [&](QDialog& d) {
        d.show();
        EXPECT_TRUE(f.QRY->Locate(QStringLiteral("nmLogin"), QStringLiteral("BIA")));
        f.btnOKClick();
        return d.result();
    });
    ASSERT_EQ(Local->ShowModal(f), mrOk);
    EXPECT_EQ(f.ChaveID, bia);
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("dsUsuario")).AsString().trimmed(),
              QStringLiteral("BIA - BEATRIZ LIMA"));
}

// A form that opens this one by class name may ask for one user alone.
TEST_F(Usuarios, OpenedOnOneUser) {
    usuario(QStringLiteral("ANA SOUZA"), QStringLiteral("ANA"));
    const int bia = usuario(QStringLiteral("BEATRIZ LIMA"), QStringLiteral("BIA"));
    TfrmCadUsuario f;
    f.ChaveID = bia;
    // In Qt setProperty returns true only for a property the class declares; for another name it
    // would add a dynamic property and return false. The assertion thus proves that an opener
    // knowing just the class name can make the request.
    ASSERT_TRUE(f.setProperty("LocalizaID", true));
    f.show();
    ASSERT_EQ(f.QRY->RecordCount(), 1);
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("idPessoa")).AsInteger(), bia);
    // The request holds for one load; had it stayed set, later searches would still be limited to
    // this user.
    EXPECT_FALSE(f.LocalizaID);
}

TEST_F(Usuarios, ClosingAppliesOnesOwnGroupsToTheMenu) {
    const int admins = criaGrupo(QStringLiteral("ADMINISTRADORES"));
    concede(admins, Seguranca::OperacaoUsuariosDosGrupos);
    concede(admins, 100000059);
    const int eu = usuario(QStringLiteral("ZECA ADMIN"), QStringLiteral("ZECA"));
    associa(eu, admins);
    // Makes ZECA the session user without a login, then loads his operations and applies them, so
    // the menu starts out enabled.
    Local->idUsuario = eu;
    Local->Nome = QStringLiteral("ZECA ADMIN");
    Local->SelecionaOperacoes();
    QAction* mapa = itemDeMenu(100000059);
    Local->DesabilitaOperacoes(janelaPrincipal.get());
    ASSERT_TRUE(mapa->isEnabled());

    TfrmCadUsuario f;
    mostra(f, QStringLiteral("ZECA"));
    f.pgcDados->setCurrentWidget(f.tbsGrupos);
    // He removes himself from the group that gave him both operations. The save is allowed because
    // he still holds the right at that moment.
    item(f.tbsGrupos->lista, QStringLiteral("ADMINISTRADORES"))->setCheckState(0, Qt::Unchecked);
    QTest::mouseClick(f.tbsGrupos->btnGravar, Qt::LeftButton);
    EXPECT_TRUE(gruposDe(eu).isEmpty());
    // The test loads no operations itself after this, so the disabled item shows that closing the
    // form reads them again and updates the menu.
    f.close();
    EXPECT_FALSE(mapa->isEnabled());
}
