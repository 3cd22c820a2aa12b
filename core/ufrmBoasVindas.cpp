/*
 * Shows the release notes stored in the database for the running version. FormShow fills the
 * title, version and text from Local and from NotasDaVersao each time the form appears. Closing
 * passes through done, which writes the version shown to the local settings before the dialog
 * ends.
 */
#include "ufrmBoasVindas.h"
#include "DM.h"
#include "Local.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TfrmBoasVindas::TfrmBoasVindas(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmBoasVindas"));
    lblTitulo = new QLabel(QStringLiteral("Novidades desta versão"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont f = lblTitulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 6);
    lblTitulo->setFont(f);
    lblVersao = new QLabel(this);
    lblVersao->setObjectName(QStringLiteral("lblVersao"));
    QFont fv = lblVersao->font();
    fv.setBold(true);
    lblVersao->setFont(fv);
    redNovidades = new QTextEdit(this);
    redNovidades->setObjectName(QStringLiteral("redNovidades"));
    redNovidades->setReadOnly(true);
    auto* anteriores = new QLabel(
            QStringLiteral(
                    "Para ver as alterações das versões anteriores, clique no menu \"Ajuda\" e "
                    "depois em \"Sobre...\"."),
            this);
    anteriores->setWordWrap(true);
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));

    auto* versao = new QHBoxLayout;
    versao->addWidget(new QLabel(QStringLiteral("Esta é a versão nº"), this));
    versao->addWidget(lblVersao);
    versao->addStretch();
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(anteriores, 1);
    botoes->addWidget(btnFechar);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(lblTitulo);
    lay->addLayout(versao);
    lay->addWidget(redNovidades, 1);
    lay->addLayout(botoes);
    resize(560, 420);
    // Goes through the done override below, so the button also records the version.
    connect(btnFechar, &QPushButton::clicked, this, [this] { done(mrOk); });
}

void TfrmBoasVindas::FormShow() {
    TfrmSimples::FormShow();
    setWindowTitle(Local->nmSistema);
    // One palette, taken from the title, serves both labels so that they share the system's
    // colour.
    QPalette p = lblTitulo->palette();
    p.setColor(QPalette::WindowText, Local->CorSistema);
    lblTitulo->setPalette(p);
    lblVersao->setPalette(p);
    lblVersao->setText(Local->Versao);
    // Without this, showing the same form again would append the notes a second time.
    redNovidades->clear();
    for (const QString& nota : NotasDaVersao()) {
        // insertPlainText writes at the cursor, so it is moved to the end to keep the notes in
        // query order.
        redNovidades->moveCursor(QTextCursor::End);
        redNovidades->insertPlainText(nota + QStringLiteral("\n \n"));
    }
    // Filling leaves the cursor at the bottom; this brings the first note back into view.
    redNovidades->moveCursor(QTextCursor::Start);
    btnFechar->setFocus();
}

QStringList TfrmBoasVindas::NotasDaVersao() {
    db::Query qry(DM->ADOConnection1);
    qry.SQL.setText(QStringLiteral(
            "SELECT V.dsVersao FROM segVersaoSistema V JOIN segSistema S ON S.idSistema = "
            "V.idSistema "
            "WHERE S.nmSistema = :nmSistema AND V.nnVersao1 = :v1 AND V.nnVersao2 = :v2 "
            "AND V.nnVersao3 = :v3 AND V.nnVersao4 = :v4 ORDER BY V.idVersaoSistema"));
    qry.ParamByName(QStringLiteral("nmSistema")).Value = Local->nmSistema;
    qry.ParamByName(QStringLiteral("v1")).Value = Local->nnVersao1.toInt();
    qry.ParamByName(QStringLiteral("v2")).Value = Local->nnVersao2.toInt();
    qry.ParamByName(QStringLiteral("v3")).Value = Local->nnVersao3.toInt();
    qry.ParamByName(QStringLiteral("v4")).Value = Local->nnVersao4.toInt();
    Local->AbreConexao(qry);
    QStringList notas;
    // Blank notes are dropped; trimming serves only that test, so a kept note retains its own
    // spacing. With no matching row the list is empty and the form opens without text.
    for (qry.First(); !qry.Eof(); qry.Next())
        if (const QString n = qry.FieldByName(QStringLiteral("dsVersao")).AsString();
            !n.trimmed().isEmpty())
            notas << n;
    return notas;
}

// Runs whatever the result r is, so a dismissal that is not mrOk counts as having seen the notes
// too.
void TfrmBoasVindas::done(int r) {
    // The notes of this version are not shown again at login on this machine.
    Local->Ini->WriteString(Local->nmSistema, QStringLiteral("MensagemUltimaVersao"),
                            Local->Versao);
    TfrmSimples::done(r);
}
