/*
 * Gives the import forms their common window and the steps of a run. A derived form adds its
 * controls to Opcoes and connects Button1 itself. Its action then asks for the path, reads the
 * lines, starts the bar, advances it while working and finishes with the reasons and the summary.
 * Shop selection and the check against importing a file twice are also here, for the forms that
 * need them.
 */
#include "ufrmImportacao.h"
#include "core/DM.h"
#include "core/DialogSeam.h"
#include "core/Local.h"
#include "core/ufrmCad_SP.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TfrmImportacao::TfrmImportacao(const QString& rotuloArquivo, const QString& filtro, QWidget* parent)
    : TfrmSimples(parent), m_filtro(filtro) {
    beditArquivo = new QLineEdit(this);
    beditArquivo->setObjectName(QStringLiteral("beditArquivo"));
    // The path is not typed: it comes from the chooser, which keeps the field to files picked
    // there.
    beditArquivo->setReadOnly(true);
    btnArquivo = new QToolButton(this);
    btnArquivo->setObjectName(QStringLiteral("btnArquivo"));
    btnArquivo->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    Button1 = new QPushButton(QStringLiteral("Confirmar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // A range of 0 to 0 would make Qt show a moving busy bar, so the maximum is at least 1, here
    // and in IniciaProgresso.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    mmoLog = new QPlainTextEdit(this);
    mmoLog->setObjectName(QStringLiteral("mmoLog"));
    mmoLog->setReadOnly(true);
    mmoLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    lblResumo = new QLabel(this);
    lblResumo->setObjectName(QStringLiteral("lblResumo"));
    mmoMotivos = new QPlainTextEdit(this);
    mmoMotivos->setObjectName(QStringLiteral("mmoMotivos"));
    mmoMotivos->setReadOnly(true);
    mmoMotivos->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(rotuloArquivo, this));
    auto* arquivo = new QHBoxLayout;
    arquivo->addWidget(beditArquivo, 1);
    arquivo->addWidget(btnArquivo);
    lay->addLayout(arquivo);
    // Left empty here; rows added later by a derived constructor still appear at this place in the
    // window.
    Opcoes = new QFormLayout;
    lay->addLayout(Opcoes);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Button1);
    lay->addLayout(botoes);
    lay->addWidget(new QLabel(QStringLiteral("Progresso:"), this));
    lay->addWidget(ProgressBar1);
    lay->addWidget(new QLabel(QStringLiteral("Erros:"), this));
    lay->addWidget(mmoLog, 1);
    lay->addWidget(new QLabel(QStringLiteral("Motivos:"), this));
    lay->addWidget(mmoMotivos);
    lay->addWidget(lblResumo);
    resize(620, 480);

    Liga(btnArquivo, &QToolButton::clicked, [this] { EscolheArquivo(); });
}

void TfrmImportacao::EscolheArquivo() {
    InputRequest r;
    r.kind = InputKind::OpenFile;
    r.title = windowTitle();
    r.filter = m_filtro;
    const std::optional<QString> arquivo = DialogSeam::input(r);
    // Cancelling the chooser keeps the file picked before.
    if (arquivo && !arquivo->isEmpty()) beditArquivo->setText(*arquivo);
}

QString TfrmImportacao::ArquivoInformado() {
    const QString caminho = beditArquivo->text().trimmed();
    if (caminho.isEmpty()) {
        Local->MSG_OK(importacao::MsgSemArquivo);
        beditArquivo->setFocus();
    }
    return caminho;
}

// Callers need no failure check: when the file cannot be read the user is told and EAbort leaves
// the action, so code after the call can rely on having the lines.
QStringList TfrmImportacao::AbreArquivo(const QString& caminho, qsizetype* semFim) {
    try {
        // A refused file carries its own explanation, so it is caught first; other failures get
        // the general opening message.
        return importacao::LeLinhas(caminho, semFim);
    } catch (const importacao::ArquivoRecusado& e) {
        Local->MSG_OK(e.Message(), true);
        throw EAbort();
    } catch (const std::exception&) {
        Local->MSG_OK(importacao::MsgErroAbertura, true);
        throw EAbort();
    }
}

void TfrmImportacao::IniciaProgresso(int maximo) {
    ProgressBar1->setRange(0, qMax(1, maximo));
    ProgressBar1->setValue(0);
    lblResumo->clear();
    mmoMotivos->clear();
}

void TfrmImportacao::Avanca(int passos) {
    // Stops at the maximum: at 8 of 10, a step of 5 gives 10. QProgressBar ignores values outside
    // its range, so without the limit the bar would stay at 8.
    ProgressBar1->setValue(qMin(ProgressBar1->maximum(), ProgressBar1->value() + passos));
    // Lets the window repaint during a long loop while holding back clicks and keys, so the user
    // cannot start a second run in the middle of this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The choice between success and the error file depends on `erros`, not on the counts in `r`, so a
// caller must pass an empty list when no line was refused.
void TfrmImportacao::Conclui(const importacao::Resumo& r, const QStringList& erros,
                             const QString& extensao) {
    ProgressBar1->setValue(ProgressBar1->maximum());
    lblResumo->setText(r.texto());
    if (erros.isEmpty())
        Local->MSG_OK(importacao::MsgSemErros);
    else
        importacao::OfereceArquivoErros(beditArquivo->text().trimmed(), erros, extensao);
    ProgressBar1->setValue(0);
}

// With comCodigo a shop reads "12 - Centro", and one without a code shows just its name, because
// joining a null would make the whole text null. ORDER BY 2 sorts by that text and not by number,
// so "10 - ..." comes before "9 - ...".
void TfrmImportacao::MontaLojas(QComboBox* cmb, bool comCodigo) {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(comCodigo ? QStringLiteral("SELECT idLoja, CASE WHEN cdLoja IS NULL THEN nmLoja "
                                             "ELSE CAST(cdLoja AS VARCHAR(10)) || ' - ' || nmLoja "
                                             "END AS nmLoja FROM tbgLoja "
                                             "ORDER BY 2")
                            : QStringLiteral("SELECT idLoja, nmLoja FROM tbgLoja ORDER BY nmLoja"));
    Local->AbreConexao(q);
    Local->MontaComboBox(QStringLiteral("- TODAS AS LOJAS -"), QStringLiteral("idLoja"),
                         QStringLiteral("nmLoja"), cmb, &q);
}

void TfrmImportacao::EscolheLoja(QComboBox* cmb, bool comCodigo) {
    QWidget* w = nullptr;
    const QPoint origem = mapToGlobal(QPoint(25, 25));
    const int r = Local->CriaFormSP(QStringLiteral("TfrmCadLoja"), &w, true, false, origem.x(),
                                    origem.y());
    // Keeps the registration form alive until its ChaveID has been read, and frees it on the
    // cancelled path too.
    const std::unique_ptr<QWidget> dono(w);
    if (r != mrOk) return;
    // Filled again first, so that a shop just registered can be found by its key.
    MontaLojas(cmb, comCodigo);
    TGeral::LocalizaItemComboBox(cmb, static_cast<TfrmCad_SP*>(w)->ChaveID);
}

// The record is written in the caller's transaction, so a run that is rolled back also drops it
// and the file can be tried again. Called outside one, it would mark as imported a file whose
// lines later failed.
bool TfrmImportacao::RegistraArquivo(const QString& tipo, const QString& chave) {
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPItbgImportacaoChave"));
    sp.ParamByName(QStringLiteral("@tpImportacao")).Value = tipo;
    sp.ParamByName(QStringLiteral("@dsChave")).Value = chave;
    sp.ParamByName(QStringLiteral("@idRegistro")).Value = QVariant();
    sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    // Cleared before the call; on a refusal it brings back the time of the earlier import, which
    // the message shows.
    sp.ParamByName(QStringLiteral("@dtRegistro")).Value = QVariant();
    sp.ExecProc();
    if (!sp.Recusou()) return true;
    const QDateTime quando = sp.ParamByName(QStringLiteral("@dtRegistro")).Value.toDateTime();
    Local->MSG_OK(QStringLiteral("Este arquivo já foi importado em %1: importá-lo de novo lançaria "
                                 "as mesmas quantidades outra vez. "
                                 "Nada foi gravado.")
                          .arg(quando.toString(QStringLiteral("dd/MM/yyyy HH:mm"))),
                  true);
    return false;
}

void TfrmImportacao::MostraMotivos(const QStringList& motivos) {
    // Replaces the whole text, so callers pass the full list of the run.
    mmoMotivos->setPlainText(motivos.join(QLatin1Char('\n')));
}
