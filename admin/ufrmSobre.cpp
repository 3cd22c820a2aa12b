#include "ufrmSobre.h"
#include "core/DM.h"
#include "core/DialogSeam.h"
#include "core/Local.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QTextStream>
#include <QVBoxLayout>

TfrmSobre::TfrmSobre(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmSobre"));
    setWindowTitle(QStringLiteral("Sobre o Programa"));
    auto label = [this](const char* nome) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(nome));
        return l;
    };
    lblPrograma = label("lblPrograma");
    QFont fp = lblPrograma->font();
    fp.setPointSize(fp.pointSize() + 8);
    fp.setBold(true);
    lblPrograma->setFont(fp);
    lblDsSistema = label("lblDsSistema");
    lblVersao = label("lblVersao");
    lblCopyright = label("lblCopyright");
    img1 = label("img1");
    img1->setFixedSize(64, 64);
    redVersoes = new QTextEdit(this);
    redVersoes->setObjectName(QStringLiteral("redVersoes"));
    redVersoes->setReadOnly(true);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));

    auto* topo = new QHBoxLayout;
    topo->addWidget(img1);
    auto* ident = new QVBoxLayout;
    ident->addWidget(lblPrograma);
    ident->addWidget(lblDsSistema);
    ident->addWidget(lblVersao);
    ident->addWidget(lblCopyright);
    topo->addLayout(ident, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(btnOK);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(topo);
    lay->addWidget(new QLabel(QStringLiteral("Histórico das versões:"), this));
    lay->addWidget(redVersoes, 1);
    lay->addLayout(rodape);
    resize(520, 460);
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
}

void TfrmSobre::FormShow() {
    TfrmSimples::FormShow();
    lblPrograma->setText(Local->nmSistema);
    QPalette p = lblPrograma->palette();
    p.setColor(QPalette::WindowText, Local->CorSistema);
    lblPrograma->setPalette(p);
    lblDsSistema->setText(Local->dsSistema);
    lblVersao->setText(QStringLiteral("Versão: ") + Local->Versao);
    lblCopyright->setText(Local->Copyright);
    QIcon icone = QApplication::windowIcon();
    if (icone.isNull()) icone = style()->standardIcon(QStyle::SP_ComputerIcon);
    img1->setPixmap(icone.pixmap(64, 64));
    Lista.clear();
    MontaVersoes();
}

void TfrmSobre::MontaVersoes() {
    db::Query qry(DM->ADOConnection1);
    qry.SQL.setText(QStringLiteral(
            "SELECT V.nnVersao1, V.nnVersao2, V.nnVersao3, V.nnVersao4, V.dsVersao "
            "FROM segVersaoSistema V JOIN segSistema S ON S.idSistema = V.idSistema "
            "WHERE V.flAtiva = 1 AND S.nmSistema = :nmSistema "
            "ORDER BY V.nnVersao1 DESC, V.nnVersao2 DESC, V.nnVersao3 DESC, V.nnVersao4 DESC"));
    qry.ParamByName(QStringLiteral("nmSistema")).Value = Local->nmSistema;
    Local->AbreConexao(qry);
    redVersoes->clear();
    QTextCursor c(redVersoes->document());
    QTextCharFormat titulo, texto;
    titulo.setFontWeight(QFont::Bold);
    titulo.setFontPointSize(11);
    texto.setFontWeight(QFont::Normal);
    texto.setFontPointSize(10);
    for (qry.First(); !qry.Eof(); qry.Next()) {
        const QString versao =
                QStringLiteral("%1.%2.%3.%4")
                        .arg(qry.FieldByName(QStringLiteral("nnVersao1")).AsInteger())
                        .arg(qry.FieldByName(QStringLiteral("nnVersao2")).AsInteger())
                        .arg(qry.FieldByName(QStringLiteral("nnVersao3")).AsInteger())
                        .arg(qry.FieldByName(QStringLiteral("nnVersao4")).AsInteger());
        c.insertText(QStringLiteral("Versão ") + versao, titulo);
        c.insertBlock();
        c.insertText(qry.FieldByName(QStringLiteral("dsVersao")).AsString(), texto);
        c.insertBlock();
        c.insertText(QStringLiteral(" "), texto);
        c.insertBlock();
    }
    redVersoes->moveCursor(QTextCursor::Start);
}

void TfrmSobre::FormKeyDown(QKeyEvent* e) {
    const QString t = e->text();
    if (!t.isEmpty() && t.at(0).isPrint()) Digitado(t);
    TfrmSimples::FormKeyDown(e);
}

QStringList TfrmSobre::ListaDeTags(QWidget* janela) {
    QStringList linhas{QStringLiteral("LISTA DE TAGS DA JANELA PRINCIPAL"), QString()};
    if (!janela) return linhas;
    for (QAction* a : janela->findChildren<QAction*>()) {
        if (a->isSeparator() || a->text().isEmpty()) continue;
        // The caption as read, without its Alt letter's marker.
        const QString texto = QString(a->text())
                                      .replace(QStringLiteral("&&"), QStringLiteral("\x01"))
                                      .remove(u'&')
                                      .replace(u'\x01', u'&');
        linhas << texto + QStringLiteral(" - ") + QLatin1Char('\t') +
                          QString::number(a->property("Tag").toLongLong());
    }
    return linhas;
}

void TfrmSobre::Digitado(const QString& texto) {
    Lista += texto;
    if (Lista != QLatin1String("tag")) return;
    InputRequest r;
    r.kind = InputKind::SaveFile;
    r.title = QStringLiteral("Salvar Arquivo de Tags");
    r.filter = QStringLiteral("Arquivo de Texto (*.TXT)");
    const std::optional<QString> arquivo = DialogSeam::input(r);
    if (!arquivo || arquivo->isEmpty()) return;
    QString nome = *arquivo;
    if (QFileInfo(nome).suffix().isEmpty()) nome += QStringLiteral(".TXT");
    QFile f(nome);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw ivelo::Exception(
                QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(nome));
    QTextStream out(&f);
    for (const QString& l : ListaDeTags(Local->JanelaPrincipal)) out << l << '\n';
}
