/*
 * Finds people by CPF and lets the user confirm a record, or the typed CPF itself when nobody has
 * it. Pesquisar fills qryDados, which the grid shows, and idPessoa reads the row the query stands
 * on. m_cpfPesquisado keeps the CPF those rows belong to, so that Button2Click can tell when the
 * field has changed since. After mrOk, an idPessoa of 0 means that the CPF was accepted without a
 * record.
 */
#include "ufrmSelecionaPessoa.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/EditMask.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmSelecionaPessoa::TfrmSelecionaPessoa(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(u"frmSelecionaPessoa"_s);
    setWindowTitle(u"Selecione um registro "_s);
    flBloqueiaESC = true;
    qryDados = new db::Query(DM->ADOConnection1, this);
    qryDados->setObjectName(u"qryDados"_s);
    edtCPF = NovoEditMascara(this, "edtCPF", u"CPF"_s, u"!999.999.999-99;0;_"_s);
    Button1 = NovoBotaoAcao(this, "Button1", u"Pesquisar"_s);
    DBG = new DBGrid(this);
    DBG->setObjectName(u"DBG"_s);
    DBG->setQuery(qryDados);
    Button2 = NovoBotaoAcao(this, "Button2", u"Gravar"_s);
    Button3 = NovoBotaoAcao(this, "Button3", u"Cancelar"_s);

    auto* l = new QVBoxLayout(this);
    l->addWidget(NovoTitulo(this, u"INFORME O CPF DO CLIENTE"_s));
    auto* busca = new QHBoxLayout;
    busca->addWidget(new QLabel(u"CPF:"_s, this));
    busca->addWidget(edtCPF);
    busca->addWidget(Button1);
    busca->addStretch();
    l->addLayout(busca);
    l->addWidget(new QLabel(u"Selecione um dos registros abaixo:"_s, this));
    l->addWidget(DBG, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Button2);
    botoes->addWidget(Button3);
    l->addLayout(botoes);
    Liga(Button1, &QPushButton::clicked, &TfrmSelecionaPessoa::Pesquisar);
    Liga(Button2, &QPushButton::clicked, &TfrmSelecionaPessoa::Button2Click);
    Liga(Button3, &QPushButton::clicked, [this] { setModalResult(mrCancel); });
    resize(600, 360);
}

// A CPF filled in before the form is shown is searched at once; with an empty field the query
// stays as it is.
void TfrmSelecionaPessoa::FormShow() {
    TfrmSimples::FormShow();
    if (!CPF().isEmpty()) Pesquisar();
}

// The search, the check and the comparison with m_cpfPesquisado all go through here, so they see
// the number in the same form.
QString TfrmSelecionaPessoa::CPF() const { return TGeral::RetornaNumeros(ui::maskText(edtCPF)); }

void TfrmSelecionaPessoa::Pesquisar() {
    qryDados->Close();
    qryDados->Parameters.Clear();
    // In SQL, joining text with NULL gives NULL, hence the COALESCE on house number and postcode.
    // A person without an address stays in the result through the LEFT JOIN, with Endereco NULL.
    qryDados->SQL.setText(
            u"SELECT P.idPessoa, formatarCPF(P.cdCPF) AS CPF, "
            u"E.nmLogradouro || ', ' || COALESCE(P.nnEndereco, '') || ' - ' || E.nmBairro || ', ' "
            u"|| E.nmCidade || ' - ' || "
            u"E.sgEstado || ', ' || COALESCE(E.cdCEP, '') AS Endereco, "
            u"P.nmPessoa, P.cdRG, P.cdCPF, P.dtNascimento, P.flMasculino, P.dsApelido, "
            u"P.cdTelefoneC1, P.cdTelefoneC2, "
            u"P.cdTelefoneFixo, P.dsEmail, E.idLogradouro "
            u"FROM vwPessoaFisica P LEFT JOIN vwEndereco E ON E.idLogradouro = P.idLogradouro "
            u"WHERE P.cdCPF = :cpf ORDER BY P.nmPessoa, P.idPessoa"_s);
    qryDados->ParamByName(u"cpf"_s).Value = CPF();
    Local->AbreConexao(*qryDados);
    // Set after the query has opened, so it names the CPF of the rows shown.
    m_cpfPesquisado = CPF();
    // Without this, each new search would add the three columns again.
    DBG->clearColumns();
    TGeral::AdicionaColuna(u"nmPessoa"_s, u"Nome"_s, 250, taLeftJustify, DBG, 0);
    TGeral::AdicionaColuna(u"CPF"_s, u"CPF"_s, 100, taLeftJustify, DBG, 0);
    TGeral::AdicionaColuna(u"Endereco"_s, u"Endereco"_s, 200, taLeftJustify, DBG, 0);
}

int TfrmSelecionaPessoa::idPessoa() const {
    return qryDados->Active() && !qryDados->IsEmpty()
                   ? qryDados->FieldByName(u"idPessoa"_s).AsInteger()
                   : 0;
}

// Does nothing before a first search. If the CPF was changed after the search, it searches again;
// otherwise the form could close with the new CPF in the field and idPessoa still from the old
// one. The question is worded only then, since it depends on whether the new result has rows. Any
// answer but yes leaves the form open.
void TfrmSelecionaPessoa::Button2Click() {
    if (!Local->VerificaCPF_CNPJ(CPF(), true)) return;
    if (!qryDados->Active()) return;
    if (CPF() != m_cpfPesquisado) Pesquisar();
    const QString pergunta =
            qryDados->IsEmpty() ? u"ATENÇÃO!\r\rGostaria de utilizar o CPF informado ?"_s
                                : u"ATENÇÃO!\r\rGostaria de utilizar o registro selecionado ?"_s;
    if (Local->MSG_SIM_NAO(pergunta) == mrYes) setModalResult(mrOk);
}

// Lets a caller search without the user typing; the first argument is ignored and Encontrados
// gives the outcome.
void TfrmSelecionaPessoa::Busca(int, const QString& texto) {
    edtCPF->setText(texto);
    Pesquisar();
}

// 0 stands both for no search yet and for a search that found nobody.
int TfrmSelecionaPessoa::Encontrados() const {
    return qryDados->Active() ? qryDados->RecordCount() : 0;
}
