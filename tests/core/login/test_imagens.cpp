/*
 * Drives the picture registration form from its field checks to the stored row, then through to
 * the login window that shows the picture. One test walks the refusals and confirms that nothing
 * reaches segImagemSistema. Another saves two pictures with a period and a label colour, moves the
 * clock to the edge of that period and opens the login from the main window. The last one bypasses
 * the form and sends raw bytes through the stored procedure, to compare them with what a query
 * reads back.
 */
#include "LoginFixture.h"
#include "admin/ufrmCadImagemSistema.h"
#include "core/ufrmLogin.h"
#include "core/ufrmPrincipalPai.h"

#include <QPainter>
#include <QTemporaryDir>

namespace {
// Returns the full path, ready to be given as the answer to the file prompt. The file lives as
// long as `dir`, so the caller keeps that object until the form has loaded the picture.
QString gravaPng(const QTemporaryDir& dir, const QString& nome, QColor cor, QSize tamanho) {
    QPixmap p(tamanho);
    p.fill(cor);
    const QString arquivo = dir.filePath(nome);
    p.save(arquivo, "PNG");
    return arquivo;
}
} // namespace

class ImagensTest : public LoginTest {};

TEST_F(ImagensTest, SavingChecksTheFieldsInOrder) {
    // Set before the form is built, because the dates it proposes come from this day: for a day in
    // March 2026 they run from 01/03 to 31/03, the whole month.
    Local->dtServidor = agora;
    TfrmCadImagemSistema f;
    f.show();
    EXPECT_EQ(f.edtDe->text(), QStringLiteral("01/03/2026"));
    EXPECT_EQ(f.edtAte->text(), QStringLiteral("31/03/2026"));
    struct Case {
        const char* name;
        QString login, principal, de, ate, mensagem;
    };
    // The dates fail in two ways: 31/02/2026 is complete but not in the calendar, and the other is
    // an empty mask with just its slashes. The last row passes the field checks and fails at the
    // saving step, since typed names bring no image data.
    const Case cases[] = {
            {"no login picture",
             {},
             QStringLiteral("p.png"),
             QStringLiteral("01/03/2026"),
             QStringLiteral("31/03/2026"),
             QStringLiteral("Informe a Imagem do Login")},
            {"no main picture",
             QStringLiteral("l.png"),
             {},
             QStringLiteral("01/03/2026"),
             QStringLiteral("31/03/2026"),
             QStringLiteral("Informe a Imagem Principal")},
            {"bad start", QStringLiteral("l.png"), QStringLiteral("p.png"),
             QStringLiteral("31/02/2026"), QStringLiteral("31/03/2026"),
             QStringLiteral("A Data Inicial  é inválida!")},
            {"bad end", QStringLiteral("l.png"), QStringLiteral("p.png"),
             QStringLiteral("01/03/2026"), QStringLiteral("  /  /    "),
             QStringLiteral("A Data Final  é inválida!")},
            {"names typed by hand, no picture loaded", QStringLiteral("l.png"),
             QStringLiteral("p.png"), QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"),
             QStringLiteral("Erro Ao Gravar as Imagens!")},
    };
    for (const auto& c : cases) {
        // The same form serves all the rows, so the four fields are set again each time and
        // nothing carries over from the row before.
        f.edtlogin->setText(c.login);
        f.edtPrincipal->setText(c.principal);
        f.edtDe->setText(c.de);
        f.edtAte->setText(c.ate);
        dialogs->answer(mrOk, c.mensagem);
        f.btnSalvarClick();
        EXPECT_EQ(dialogs->messages.back().text, c.mensagem) << c.name;
        EXPECT_TRUE(f.isVisible()) << c.name << ": the form stays open";
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM segImagemSistema")).toInt(), 0);
}

TEST_F(ImagensTest, SavedPicturesAreShownByTheLoginRoadUntilTheLastDayOfThePeriod) {
    QTemporaryDir dir;
    Local->dtServidor = agora;
    TfrmCadImagemSistema f;
    f.show();
    dialogs->input(gravaPng(dir, QStringLiteral("Login ação.png"), Qt::red, {400, 499}));
    f.btnEdtLogin->trigger();
    // The stored name loses its space and accents: "Login ação.png" becomes "Loginacao.png".
    EXPECT_EQ(f.edtlogin->text(), QStringLiteral("Loginacao.png"));
    dialogs->input(gravaPng(dir, QStringLiteral("principal.png"), Qt::blue, {700, 499}));
    f.btnEdtPrincipal->trigger();
    f.edtDe->setText(QStringLiteral("01/03/2026"));
    // An end date taken as 10/03 at midnight would already be past at 23:00 that day, the hour
    // used further down.
    f.edtAte->setText(QStringLiteral("10/03/2026"));
    // Unchecked stores clWhite, which comes back below as the white CorFontesLogin.
    f.chkBlacl->setChecked(false);
    dialogs->answer(mrOk, QStringLiteral("Imagens Salva com Sucesso!"));
    f.btnSalvarClick();
    EXPECT_FALSE(f.isVisible());
    ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM segImagemSistema")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT cdCorLabels FROM segImagemSistema")).toString(),
              QStringLiteral("clWhite"));

    // Late on the last day of the period the login still shows the pictures.
    setClock(QDateTime(QDate(2026, 3, 10), QTime(23, 0)));
    TfrmPrincipalPai w;
    dialogs->onModal(QStringLiteral("TfrmLogin"), [](QDialog& d) {
        auto& login = dynamic_cast<TfrmLogin&>(d);
        const QImage img = login.imgLogo->pixmap().toImage();
        // Red is the login picture and blue the main one, so this also shows that the two were not
        // swapped.
        EXPECT_EQ(img.pixelColor(10, 10), QColor(Qt::red));
        return int(mrCancel);
    });
    w.FazerLoginClick();
    EXPECT_EQ(Local->CorFontesLogin, QColor(Qt::white));
    EXPECT_FALSE(w.MDI->imgPrincipal.isNull());
    EXPECT_TRUE(Local->AplicacaoEncerrada()) << "a login window closed without OK ends the program";
}

TEST_F(ImagensTest, PicturesComeBackByteForByte) {
    // The length is given because the bytes contain a zero, where a plain C string would stop. The
    // zero, the line breaks and the backslash are what a conversion to text would damage.
    const QByteArray b("\x89PNG\r\n\x1a\n\0\\x", 11);
    db::StoredProc sp(&conn(), QStringLiteral("SPIsegImagemSistemas"));
    sp.ParamByName(QStringLiteral("@imgLogin")).Value = b;
    sp.ParamByName(QStringLiteral("@imgPrincipal")).Value = b;
    sp.ParamByName(QStringLiteral("@dtInicio")).Value = agora;
    sp.ParamByName(QStringLiteral("@dtFim")).Value = agora;
    sp.ParamByName(QStringLiteral("@cdCor")).Value = QStringLiteral("clBlack");
    sp.ExecProc();
    db::Query q(&conn());
    q.SQL.setText(QStringLiteral("SELECT imgLogin FROM segImagemSistema"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("imgLogin")).Value().toByteArray(), b);
}
