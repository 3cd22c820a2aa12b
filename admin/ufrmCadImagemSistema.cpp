#include "ufrmCadImagemSistema.h"
#include "core/DM.h"
#include "core/DialogSeam.h"
#include "core/FiltroRelatorio.h"
#include "core/Local.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/FieldSizing.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

namespace {
const QString FiltroPng = QStringLiteral("All (*.png);;Portable Network Graphics (*.png)");

QDateTime dataDe(const QLineEdit* e) {
    return QDateTime(QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy")), QTime(0, 0));
}

QByteArray png(const QPixmap& p) {
    QByteArray dados;
    QBuffer b(&dados);
    b.open(QIODevice::WriteOnly);
    if (p.isNull() || !p.save(&b, "PNG"))
        throw ivelo::Exception(QStringLiteral("Imagem não carregada."));
    return dados;
}
} // namespace

TfrmCadImagemSistema::TfrmCadImagemSistema(QWidget* parent)
    : TfrmSimples(parent), SPI(DM->ADOConnection1, QStringLiteral("SPIsegImagemSistemas")) {
    setObjectName(QStringLiteral("frmCadImagemSistema"));
    setWindowTitle(QStringLiteral("Imagem do Sistema"));
    auto edit = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    edtlogin = edit("edtlogin");
    edtPrincipal = edit("edtPrincipal");
    btnEdtLogin = edtlogin->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                      QLineEdit::TrailingPosition);
    btnEdtLogin->setObjectName(QStringLiteral("btnEdtLogin"));
    btnEdtPrincipal = edtPrincipal->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                              QLineEdit::TrailingPosition);
    btnEdtPrincipal->setObjectName(QStringLiteral("btnEdtPrincipal"));
    edtDe = edit("edtDe");
    edtAte = edit("edtAte");
    for (QLineEdit* e : {edtDe, edtAte}) {
        ui::setEditMask(e, QStringLiteral("!99/99/9999;1;_"));
        ui::capLineEdit(e);
    }
    chkBlacl = new QCheckBox(QStringLiteral("Labels Pretas"), this);
    chkBlacl->setObjectName(QStringLiteral("chkBlacl"));
    chkBlacl->setToolTip(
            QStringLiteral("Ao Marcar as Labels da Tela de Login ficaram na Cor Preta"));
    btnSalvar = new QPushButton(QStringLiteral("Salvar"), this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    btnSalvar->setAutoDefault(false);

    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Imagem do Login (L 400 x A 499)"), this), 0, 0, 1, 2);
    g->addWidget(edtlogin, 1, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Imagem da Tela Principal (L 700 x A 499)"), this), 2, 0,
                 1, 2);
    g->addWidget(edtPrincipal, 3, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Data Inicio"), this), 4, 0);
    g->addWidget(new QLabel(QStringLiteral("Data Fim"), this), 4, 1);
    g->addWidget(edtDe, 5, 0);
    g->addWidget(edtAte, 5, 1);
    g->addWidget(chkBlacl, 6, 0, 1, 2);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnSalvar);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(g);
    lay->addLayout(botoes);
    resize(420, 260);

    Liga(btnEdtLogin, &QAction::triggered,
         [this] { escolhe(edtlogin, imgLogin, QStringLiteral("Imagem do Login")); });
    Liga(btnEdtPrincipal, &QAction::triggered, [this] {
        escolhe(edtPrincipal, imgPrincipal, QStringLiteral("Imagem da Tela Principal"));
    });
    Liga(btnSalvar, &QPushButton::clicked, [this] { btnSalvarClick(); });
}

void TfrmCadImagemSistema::FormShow() {
    TfrmSimples::FormShow();
    const QDate hoje =
            Local->dtServidor.isValid() ? Local->dtServidor.date() : Local->DataServidor().date();
    const TPeriodo mes = TCampoPeriodo::Padrao(TPadraoPeriodo::MesCorrente, hoje);
    edtDe->setText(mes.Inicio.toString(QStringLiteral("dd/MM/yyyy")));
    edtAte->setText(mes.Fim.toString(QStringLiteral("dd/MM/yyyy")));
}

void TfrmCadImagemSistema::escolhe(QLineEdit* edt, QPixmap& img, const QString& titulo) {
    InputRequest r;
    r.kind = InputKind::OpenFile;
    r.title = titulo;
    r.filter = FiltroPng;
    const std::optional<QString> arquivo = DialogSeam::input(r);
    if (arquivo && !arquivo->isEmpty()) CarregaImagem(*arquivo, edt, img);
}

void TfrmCadImagemSistema::CarregaImagem(const QString& arquivo, QLineEdit* edt, QPixmap& img) {
    try {
        edt->setText(TGeral::TrocaCaracterEspecial(QFileInfo(arquivo).fileName(), true));
        QPixmap p;
        if (!p.load(arquivo))
            throw ivelo::Exception(
                    QStringLiteral("Não foi possível abrir a imagem \"%1\".").arg(arquivo));
        img = p;
    } catch (const std::exception& e) {
        Local->MSG_OK(QStringLiteral("ERRO: ") + ivelo::exceptionMessage(e), true);
    }
}

void TfrmCadImagemSistema::btnSalvarClick() {
    if (edtlogin->text().trimmed().isEmpty()) {
        Local->MSG_OK(QStringLiteral("Informe a Imagem do Login"), true);
        return;
    }
    if (edtPrincipal->text().trimmed().isEmpty()) {
        Local->MSG_OK(QStringLiteral("Informe a Imagem Principal"), true);
        return;
    }
    if (!dataDe(edtDe).isValid()) {
        Local->MSG_OK(QStringLiteral("A Data Inicial  é inválida!"), true);
        return;
    }
    if (!dataDe(edtAte).isValid()) {
        Local->MSG_OK(QStringLiteral("A Data Final  é inválida!"), true);
        return;
    }
    GravaImagens();
}

void TfrmCadImagemSistema::GravaImagens() {
    try {
        SPI.Parameters.Clear();
        SPI.ParamByName(QStringLiteral("@imgLogin")).Value = png(imgLogin);
        SPI.ParamByName(QStringLiteral("@imgPrincipal")).Value = png(imgPrincipal);
        SPI.ParamByName(QStringLiteral("@dtInicio")).Value = dataDe(edtDe);
        SPI.ParamByName(QStringLiteral("@dtFim")).Value = dataDe(edtAte);
        SPI.ParamByName(QStringLiteral("@cdCor")).Value =
                chkBlacl->isChecked() ? QStringLiteral("clBlack") : QStringLiteral("clWhite");
        SPI.ExecProc();
    } catch (const std::exception&) {
        Local->MSG_OK(QStringLiteral("Erro Ao Gravar as Imagens!"), true);
        return;
    }
    Local->MSG_OK(QStringLiteral("Imagens Salva com Sucesso!"));
    Fechar();
}
