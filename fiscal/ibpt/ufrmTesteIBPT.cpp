/*
 * Builds a small form that sends one hand-typed product to the IBPT tax estimate and shows the
 * answer. The constructor creates the edits, fills the CNPJ and token from BuildSettings and the
 * others from sample literals, and ties the button to btnEnviarClick. That handler gathers the
 * edits into a ProdutoIBPT, passes it through the form's own Consulta and prints either the error
 * text or the three taxes with their total. A request goes out only when the typed value parses as
 * money.
 */
#include "ufrmTesteIBPT.h"
#include "core/BuildSettings.h"
#include "core/Local.h"
#include "platform/ui/Regional.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The parent given here owns the edit, so the form never deletes it. The object name repeats the
// member's name, which lets findChild reach the widget.
QLineEdit* edit(QWidget* pai, const char* nome, const QString& texto = {}) {
    auto* e = new QLineEdit(texto, pai);
    e->setObjectName(QLatin1String(nome));
    return e;
}

} // namespace

TfrmTesteIBPT::TfrmTesteIBPT(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmTesteIBPT"));
    setWindowTitle(QStringLiteral("Teste API IBPT"));

    edtCNPJ = edit(this, "edtCNPJ", BuildSettings::value(ibpt::ChaveCnpjTeste).trimmed());
    edtToken = edit(this, "edtToken", BuildSettings::secret(ibpt::ChaveTokenTeste).trimmed());
    edtToken->setEchoMode(QLineEdit::Password);
    // Shown as dots and kept off the clipboard: the token is the company's secret.
    edtToken->setContextMenuPolicy(Qt::NoContextMenu);
    edtNCM = edit(this, "edtNCM", QStringLiteral("90031100"));
    edtUF = edit(this, "edtUF", QStringLiteral("CE"));
    edtDescricao = edit(this, "edtDescricao", QStringLiteral("Produto"));
    edtValor = edit(this, "edtValor", QStringLiteral("500"));
    edtCodigo = edit(this, "edtCodigo", QStringLiteral("1658"));
    btnEnviar = new QPushButton(QStringLiteral("Enviar"), this);
    btnEnviar->setObjectName(QStringLiteral("btnEnviar"));
    // Qt lets Enter in a dialog press an auto-default button; switched off, so that typing in an
    // edit does not send a request that way.
    btnEnviar->setAutoDefault(false);
    mmoRetorno = new QPlainTextEdit(this);
    mmoRetorno->setObjectName(QStringLiteral("mmoRetorno"));
    mmoRetorno->setReadOnly(true);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("CNPJ"), edtCNPJ);
    campos->addRow(QStringLiteral("TOKEN"), edtToken);
    campos->addRow(QStringLiteral("NCM"), edtNCM);
    campos->addRow(QStringLiteral("UF"), edtUF);
    campos->addRow(QStringLiteral("DESCRIÇÃO"), edtDescricao);
    campos->addRow(QStringLiteral("VALOR"), edtValor);
    campos->addRow(QStringLiteral("CODIGO"), edtCodigo);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(campos);
    lay->addWidget(btnEnviar);
    lay->addWidget(mmoRetorno, 1);

    Liga(btnEnviar, &QPushButton::clicked, [this] { btnEnviarClick(); });
}

ibpt::TImpIBPT TfrmTesteIBPT::Consulta(const ibpt::ProdutoIBPT& p) {
    try {
        // The namespace is needed: a bare Consulta would call this same method again without end.
        return ibpt::Consulta(p);
    } catch (const std::exception& e) {
        // Relies on a new result starting with Sucesso false; only the message is filled in, and
        // btnEnviarClick then takes its error branch.
        ibpt::TImpIBPT r;
        r.Fonte = QString::fromUtf8(e.what());
        return r;
    }
}

void TfrmTesteIBPT::btnEnviarClick() {
    mmoRetorno->clear();
    ibpt::ProdutoIBPT p;
    p.cnpj = edtCNPJ->text().trimmed();
    p.token = edtToken->text().trimmed();
    p.ncm = edtNCM->text().trimmed();
    p.uf = edtUF->text().trimmed();
    p.descricao = edtDescricao->text().trimmed();
    p.codigo = edtCodigo->text().trimmed();
    ibpt::TImpIBPT r;
    // A value that does not parse skips the service. The untouched result carries the message
    // instead, so the check below prints it like a failure of the service.
    if (!regional::parseMoney(edtValor->text(), p.valor))
        r.Fonte = QStringLiteral("Valor inválido: ") + edtValor->text().trimmed();
    else
        r = Consulta(p);
    if (!r.Sucesso) {
        mmoRetorno->appendPlainText(QStringLiteral("ERRO: ") + r.Fonte);
        return;
    }
    const auto moeda = [](Currency v) {
        return TGeral::FormataMoeda(QStringLiteral("%m"), v.toDouble());
    };
    const QString total = TGeral::FormataMoeda(QStringLiteral("%n"), r.Total().toDouble());
    Local->MSG_OK(total);
    mmoRetorno->appendPlainText(QStringLiteral("Federal:   ") + moeda(r.vlNacional));
    mmoRetorno->appendPlainText(QStringLiteral("Estadual:  ") + moeda(r.vlEstadual));
    mmoRetorno->appendPlainText(QStringLiteral("Municipal: ") + moeda(r.vlMunicipal));
    mmoRetorno->appendPlainText(QStringLiteral("Total: ") + total);
}
