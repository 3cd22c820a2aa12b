// The installation guide: installer links opened in the browser, the chosen
// shop's agent settings with the password kept sealed.
#include "IveloTest.h"
#include "core/Segredo.h"
#include "fiscal/manager/ufrmProcessoInstalacao.h"

#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>

namespace {

// Takes the addresses the form hands to the desktop instead of a browser.
class Navegador : public QObject {
    Q_OBJECT
public:
    // QDesktopServices finds the handler by the name "abre" through the meta-object, so the class
    // needs Q_OBJECT and abre must stay a slot. Renaming the slot without changing these strings
    // would break the call at run time, not at compile time. Both schemes are taken, so an http
    // address is recorded as well as an https one.
    Navegador() {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "abre");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "abre");
    }
    // The handlers are registered for the whole process, not for one form. Removing them here
    // hands links back to the desktop once the test that declared this object ends.
    ~Navegador() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }
    // Addresses in the order they were opened, so a test can compare the whole list at once.
    QStringList abertos;
public slots:
    // FullyEncoded keeps a space as %20, which is the form the expected addresses are written in.
    void abre(const QUrl& u) { abertos << u.toString(QUrl::FullyEncoded); }
};

} // namespace

// Each test starts with one shop whose settings are spread over several tables: the company row
// gives the CNPJ, the shop row the signature, a linked parameter set the group and sealed
// password, and the properties row the server and software house. The values differ from one
// another, so a field filled from the wrong table shows up in the comparison.
class Instalacao : public IveloTest {
protected:
    void SetUp() override {
        IveloTest::SetUp();
        // A fatal failure in the base SetUp leaves only that function, so it has to be looked for
        // here before the inserts run.
        if (HasFatalFailure()) return;
        // A key is needed before Segredo::Fecha seals the password below. Either result will do:
        // the key can be ensured now, or one is already configured.
        ASSERT_TRUE(Segredo::GaranteChave() || Segredo::ChaveConfigurada());
        // The inserts follow their ids: the person's id goes into the company row and the shop
        // row, and the shop's id into the link to the parameter set.
        const int pj = scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica) "
                                             "VALUES ('LOJA CENTRO', 0) RETURNING idPessoa"))
                               .toInt();
        exec(QStringLiteral("INSERT INTO tbgPessoaJuridica (idPessoa, nmRazaoSocial, cdCNPJ) "
                            "VALUES (:p, 'LOJA CENTRO LTDA', '44555666000170')"),
             {{QStringLiteral("p"), pj}});
        loja = scalar(QStringLiteral(
                              "INSERT INTO tbgLoja (cdLoja, nmLoja, idPessoaJuridica, idTipoLoja, "
                              "SignAC) "
                              "VALUES (900, 'CENTRO', :p, 1, 'ASSINATURA-AC') RETURNING idLoja"),
                      {{QStringLiteral("p"), pj}})
                       .toInt();
        // The password goes in sealed, so the clear text "senha-da-loja" exists in the test but
        // not in the row the form reads.
        const int conjunto =
                scalar(QStringLiteral("INSERT INTO tbgParametrosEmpresa (nmGrupo, dsSenha) VALUES "
                                      "('GRUPO-CE', :s) "
                                      "RETURNING idParametrosEmpresa"),
                       {{QStringLiteral("s"), Segredo::Fecha(QStringLiteral("senha-da-loja"))}})
                        .toInt();
        exec(QStringLiteral("INSERT INTO tbgParametrosEmpresaLoja (idLoja, idParametroEmpresa) "
                            "VALUES (:l, :c)"),
             {{QStringLiteral("l"), loja}, {QStringLiteral("c"), conjunto}});
        // A second company stands for the software house. Its CNPJ differs from the shop's, so
        // edtCNPJ and edtCNPJSH cannot be swapped unnoticed.
        const int sh = scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica) "
                                             "VALUES ('SOFT', 0) RETURNING idPessoa"))
                               .toInt();
        exec(QStringLiteral("INSERT INTO tbgPessoaJuridica (idPessoa, nmRazaoSocial, cdCNPJ) "
                            "VALUES (:p, 'SOFT LTDA', '11222333000181')"),
             {{QStringLiteral("p"), sh}});
        // The port is left NULL on purpose: the form is expected to show 8081 in its place.
        exec(QStringLiteral("INSERT INTO tbgPropriedades (rtManagerSaaS, nnPortaMS, "
                            "idSoftwareHouse) VALUES ('nuvem.exemplo', NULL, :sh)"),
             {{QStringLiteral("sh"), sh}});
    }
    // Chooses the shop by the id kept in the item data, since its row depends on what else is
    // listed. An id that is not in the list gives -1, which leaves the combo with nothing
    // selected.
    void escolhe(TfrmInstalacao& f, int idLoja) {
        auto* cmb = f.findChild<QComboBox*>(QStringLiteral("cmbLoja"));
        cmb->setCurrentIndex(cmb->findData(idLoja));
    }
    // The name must be the object name of a line edit of the form, because the pointer found is
    // used without a check.
    QString texto(TfrmInstalacao& f, const char* nome) {
        return f.findChild<QLineEdit*>(QLatin1String(nome))->text();
    }
    int loja = 0;
};

TEST_F(Instalacao, SecondTabNeedsAShop) {
    TfrmInstalacao f;
    f.show();
    auto* cmb = f.findChild<QComboBox*>(QStringLiteral("cmbLoja"));
    EXPECT_EQ(QStringLiteral("-- ESCOLHA UMA LOJA"), cmb->itemText(0));
    // Row 0 is the prompt and findData gives -1 for a missing id, so 1 is the lowest index that
    // proves the shop is listed.
    EXPECT_GE(cmb->findData(loja), 1);

    // The answer is queued first because the message comes up inside setCurrentIndex, before that
    // call returns.
    dialogs->answer(mrOk, QStringLiteral("Deve se Informar a Loja na Primeira Aba"));
    f.findChild<QTabWidget*>(QStringLiteral("pgcInstalacao"))->setCurrentIndex(1);
    // The form has to put the tab back itself: index 1 was asked for and index 0 is found.
    EXPECT_EQ(0, f.findChild<QTabWidget*>(QStringLiteral("pgcInstalacao"))->currentIndex());
    dialogs->verifyConsumed();
}

TEST_F(Instalacao, ShopValuesAreShownAndThePasswordStaysSealed) {
    TfrmInstalacao f;
    f.show();
    escolhe(f, loja);
    f.findChild<QTabWidget*>(QStringLiteral("pgcInstalacao"))->setCurrentIndex(1);
    // With a shop chosen the same tab change must go through without the message the previous test
    // expects.
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(QStringLiteral("ASSINATURA-AC"), texto(f, "edtSignAC"));
    EXPECT_EQ(QStringLiteral("GRUPO-CE"), texto(f, "edtGrupo"));
    EXPECT_EQ(QStringLiteral("44555666000170"), texto(f, "edtCNPJ"));
    EXPECT_EQ(QStringLiteral("11222333000181"), texto(f, "edtCNPJSH"));
    EXPECT_EQ(QStringLiteral("nuvem.exemplo"), texto(f, "edtServidor"));
    EXPECT_EQ(QStringLiteral("8081"), texto(f, "edtPorta"));
    // No row inserted by this fixture holds "admin", so the user name does not come from the
    // shop's settings.
    EXPECT_EQ(QStringLiteral("admin"), texto(f, "edtUsuario"));

    // Neither the field nor any copy button holds the password in clear.
    EXPECT_FALSE(texto(f, "edtSenha").contains(QStringLiteral("senha-da-loja")));
    // An empty field would also pass the check above, so the field must show something in place of
    // the password.
    EXPECT_FALSE(texto(f, "edtSenha").isEmpty());
    EXPECT_EQ(nullptr, f.findChild<QToolButton*>(QStringLiteral("edtSenhaCopiar")));
    // The clipboard is read after each click, since the next button may overwrite what the
    // previous one copied.
    for (QToolButton* b : f.findChildren<QToolButton*>()) {
        b->click();
        EXPECT_NE(QStringLiteral("senha-da-loja"), QGuiApplication::clipboard()->text());
    }
    // The loop above would also pass if copying did nothing. This click proves that a copy button
    // does reach the clipboard.
    f.findChild<QToolButton*>(QStringLiteral("edtGrupoCopiar"))->click();
    EXPECT_EQ(QStringLiteral("GRUPO-CE"), QGuiApplication::clipboard()->text());
}

TEST_F(Instalacao, InstallersAreOpenedAsLinks) {
    Navegador navegador;
    TfrmInstalacao f;
    f.show();

    // Without a download host the click must end in a message and open no address.
    qunsetenv("IVELO_INSTALLERDOWNLOADHOST");
    dialogs->answer(mrOk, QStringLiteral("servidor de instaladores"));
    QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("btnJava")), Qt::LeftButton);
    EXPECT_TRUE(navegador.abertos.isEmpty());
    dialogs->verifyConsumed();

    // The same form is used after the variable is set, so the host has to be read at the click and
    // not when the form is built. The value ends in a slash, and the expected addresses have a
    // single slash between host and path.
    qputenv("IVELO_INSTALLERDOWNLOADHOST", "https://downloads.exemplo/");
    QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("btnDriverMFE")), Qt::LeftButton);
    QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("btnAtivador")), Qt::LeftButton);
    // The environment belongs to the process, so the variable is removed before later tests run.
    qunsetenv("IVELO_INSTALLERDOWNLOADHOST");
    // Comparing whole lists checks the two addresses, their order and that nothing else was
    // opened. The refused click on btnJava left no entry.
    EXPECT_EQ(QStringList({QStringLiteral(
                                   "https://downloads.exemplo/kov/Fiscal/Instaladores/Drive%20MFE/"
                                   "DriverMFE_Instalador-x86-01.04.15/"
                                   "DriverMFE_Instalador-x86-01.04.15.exe"),
                           QStringLiteral("https://downloads.exemplo/kov/Fiscal/Instaladores/"
                                          "Utilitarios/MFE_Ativacao_Plus.zip")}),
              navegador.abertos);
}

#include "test_instalacao.moc"
