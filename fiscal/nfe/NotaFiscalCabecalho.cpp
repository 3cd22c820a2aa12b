// The NF-e's header band and party tabs: the CFOP with its rules, the
// emitting store, the recipient (a store, a company customer, a supplier or
// a natural person) and the key of the document a return refers to.
#include "core/CamposCadastro.h"
#include "platform/nfe/ChaveNFe.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/RadioGroup.h"
#include "registrations/ufrmCadCFOP.h"
#include "registrations/ufrmCadLoja.h"
#include "registrations/ufrmCadPessoaFisica.h"
#include "ufrmLocalizaEmpresa.h"
#include "ufrmNotaFiscal.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace {

// The columns every party tab shows, read from vwPessoaJuridicaNFe (PJ).
const QString ColunasEmpresa = QStringLiteral(
    "PJ.idPessoaJuridica, PJ.nmRazaoSocial, PJ.cdCNPJ, PJ.idLogradouro, PJ.nmLogradouro, PJ.nnEndereco, PJ.idBairro, "
    "PJ.nmBairro, PJ.idCidade, PJ.cdCidade, PJ.nmCidade, PJ.idEstado, PJ.cdEstado, PJ.sgEstado, PJ.cdCEP, PJ.dsComplemento, "
    "PJ.cdIE, PJ.cdCRT, PJ.idTipoContribuinteICMS, PJ.dsTipoContribuinteICMS");

// A party code is digits only: anything else finds nothing (and never
// reaches the query).
bool codigoParteValido(const QString& codigo) {
    if (codigo.isEmpty() || codigo.size() > 18) return false;
    for (QChar c : codigo)
        if (!c.isDigit()) return false;
    return true;
}

QString cepOitoDigitos(const QString& c) { return TGeral::CompletaString(c.trimmed(), 8, QLatin1Char('0'), false); }

QLineEdit* leituraParte(QWidget* pai, const QString& nome, const QString& dica) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setToolTip(dica);
    e->setReadOnly(true);
    return e;
}

// The registration in pick mode: true when the user chose a row (the form's QRY on it).
bool escolheNoCadastro(TfrmCad_SP& form, bool semBarra) {
    form.Secundaria = true;
    if (semBarra && form.ToolBar1) form.ToolBar1->hide();
    return Local->ShowModal(form) == mrOk && form.QRY->Active() && !form.QRY->IsEmpty();
}

} // namespace

// ------------------------------------------------------------------ layout

QWidget* TfrmNotaFiscal::montaCabecalho() {
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("pnlCabecalho"));
    edtCFOP = NovoEdit(w, "edtCFOP", QStringLiteral("CFOP"), 4);
    SomenteDigitos(edtCFOP);
    btnCFOP = NovoBotao(w, "btnCFOP", QStringLiteral("Localizar CFOP"), QStringLiteral("..."));
    cmbTipoMovimento = NovoCombo(w, "cmbTipoMovimento", QStringLiteral("TIPO MOVIMENTO"));
    cmbTipoMovimento->setEnabled(false);
    mmoDescricao = NovoCampo<QPlainTextEdit>(w, "mmoDescricao", QStringLiteral("DESCRIÇÃO"));
    mmoDescricao->setReadOnly(true);
    mmoDescricao->setMaximumHeight(50);
    cmbRemetente = NovoCombo(w, "cmbRemetente", QStringLiteral("REMETENTE "));
    cmbRemetente->setEnabled(false);
    cmbCSOSN = NovoCombo(w, "cmbCSOSN", QStringLiteral("CÓDIGO DE SITUAÇÃO DA OPERAÇÃO DO S. N."));
    cmbCSOSN->setEnabled(false);
    auto* g = new QGridLayout(w);
    Celula(g, 0, 0, QStringLiteral("CFOP"), ComBotao(edtCFOP, btnCFOP));
    Celula(g, 0, 1, QStringLiteral("TIPO MOVIMENTO"), cmbTipoMovimento);
    Celula(g, 0, 2, QStringLiteral("DESCRIÇÃO"), mmoDescricao);
    Celula(g, 0, 3, QStringLiteral("REMETENTE "), cmbRemetente);
    Celula(g, 0, 4, QStringLiteral("CÓDIGO DE SITUAÇÃO DA OPERAÇÃO DO S. N."), cmbCSOSN);
    g->setColumnStretch(2, 1);
    return w;
}

QWidget* TfrmNotaFiscal::montaEmpresa(CamposEmpresa& c, const char* prefixo, QWidget* extra) {
    auto* w = new QWidget(this);
    const QString p = QLatin1String(prefixo);
    c.edtCodigo = new QLineEdit(w);
    c.edtCodigo->setObjectName(QStringLiteral("edtCodigo") + p);
    c.edtCodigo->setToolTip(QStringLiteral("Código"));
    SomenteDigitos(c.edtCodigo);
    c.btnCodigo = NovoBotao(w, "btnCodigo", QStringLiteral("Localizar"), QStringLiteral("..."));
    c.btnCodigo->setObjectName(QStringLiteral("btnCodigo") + p);
    c.edtIE = leituraParte(w, QStringLiteral("edtIE") + p, QStringLiteral("Insc.Est."));
    c.edtCodCidade = leituraParte(w, QStringLiteral("edtCodCidade") + p, QStringLiteral("Cód. Cidade "));
    c.edtCNPJ = leituraParte(w, QStringLiteral("edtCNPJ") + p, QStringLiteral("CNPJ"));
    ui::setEditMask(c.edtCNPJ, TGeral::MascaraCNPJ);
    c.edtFantasia = leituraParte(w, QStringLiteral("edtFantasia") + p, QStringLiteral("Nome Fantasia"));
    c.edtRazao = leituraParte(w, QStringLiteral("edtRazao") + p, QStringLiteral("Razão Social"));
    c.edtLogradouro = leituraParte(w, QStringLiteral("edtLogradouro") + p, QStringLiteral("Logradouro"));
    c.edtNumero = leituraParte(w, QStringLiteral("edtNumero") + p, QStringLiteral("Número"));
    c.edtComplemento = leituraParte(w, QStringLiteral("edtComplemento") + p, QStringLiteral("Complemento"));
    c.edtMunicipio = leituraParte(w, QStringLiteral("edtMunicipio") + p, QStringLiteral("Município"));
    c.edtUF = leituraParte(w, QStringLiteral("edtUF") + p, QStringLiteral("UF"));
    c.edtBairro = leituraParte(w, QStringLiteral("edtBairro") + p, QStringLiteral("Bairro"));
    c.edtCEP = leituraParte(w, QStringLiteral("edtCEP") + p, QStringLiteral("CEP"));
    c.edtCEP->setInputMask(QStringLiteral("99999-999;_"));
    c.edtCodUF = leituraParte(w, QStringLiteral("edtCodUF") + p, QStringLiteral("Cód. UF "));
    auto* g = new QGridLayout(w);
    int linha = 0;
    if (extra) {
        g->addWidget(extra, linha, 0, 1, 4);
        linha += 1;
    }
    Celula(g, linha, 0, QStringLiteral("Código"), ComBotao(c.edtCodigo, c.btnCodigo));
    Celula(g, linha, 1, QStringLiteral("Insc.Est."), c.edtIE);
    Celula(g, linha, 2, QStringLiteral("Cód. Cidade "), c.edtCodCidade);
    Celula(g, linha, 3, QStringLiteral("CNPJ"), c.edtCNPJ);
    Celula(g, linha + 2, 0, QStringLiteral("Nome Fantasia"), c.edtFantasia, 2);
    Celula(g, linha + 2, 2, QStringLiteral("Razão Social"), c.edtRazao, 2);
    Celula(g, linha + 4, 0, QStringLiteral("Logradouro"), c.edtLogradouro, 2);
    Celula(g, linha + 4, 2, QStringLiteral("Número"), c.edtNumero);
    Celula(g, linha + 4, 3, QStringLiteral("Complemento"), c.edtComplemento);
    Celula(g, linha + 6, 0, QStringLiteral("Município"), c.edtMunicipio);
    Celula(g, linha + 6, 1, QStringLiteral("UF"), c.edtUF);
    Celula(g, linha + 6, 2, QStringLiteral("Bairro"), c.edtBairro);
    Celula(g, linha + 6, 3, QStringLiteral("CEP"), c.edtCEP);
    Celula(g, linha + 8, 0, QStringLiteral("Cód. UF "), c.edtCodUF);
    if (extra) {
        edtContribuinte = leituraParte(w, QStringLiteral("edtContribuinte"), QStringLiteral("Contribuinte de ICMS?"));
        Celula(g, linha + 8, 1, QStringLiteral("Contribuinte de ICMS?"), edtContribuinte, 3);
    }
    g->setRowStretch(linha + 10, 1);
    return w;
}

QWidget* TfrmNotaFiscal::montaPessoa() {
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("tbsDestinoPF"));
    CamposPessoa& c = DestinoPF;
    c.edtCodigo = new QLineEdit(w);
    c.edtCodigo->setObjectName(QStringLiteral("edtCodigoDestinoPF"));
    c.edtCodigo->setToolTip(QStringLiteral("Código"));
    SomenteDigitos(c.edtCodigo);
    c.btnCodigo = NovoBotao(w, "btnCodigoDestinoPF", QStringLiteral("Localizar"), QStringLiteral("..."));
    c.edtAniversario = leituraParte(w, QStringLiteral("edtAniversario"), QStringLiteral("Aniversário"));
    c.edtCodCidade = leituraParte(w, QStringLiteral("edtCodCidadePF"), QStringLiteral("Cód. Cidade "));
    c.edtCPF = leituraParte(w, QStringLiteral("edtCPF"), QStringLiteral("CPF"));
    c.edtCPF->setInputMask(QStringLiteral("999.999.999-99;_"));
    c.edtNome = leituraParte(w, QStringLiteral("edtNome"), QStringLiteral("Nome"));
    c.edtLogradouro = leituraParte(w, QStringLiteral("edtLogradouroPF"), QStringLiteral("Logradouro"));
    c.edtNumero = leituraParte(w, QStringLiteral("edtNumeroPF"), QStringLiteral("Número"));
    c.edtComplemento = leituraParte(w, QStringLiteral("edtComplementoPF"), QStringLiteral("Complemento"));
    c.edtMunicipio = leituraParte(w, QStringLiteral("edtMunicipioPF"), QStringLiteral("Município"));
    c.edtCodUF = leituraParte(w, QStringLiteral("edtCodUFPF"), QStringLiteral("Cód. UF "));
    c.edtUF = leituraParte(w, QStringLiteral("edtUFPF"), QStringLiteral("UF"));
    c.edtBairro = leituraParte(w, QStringLiteral("edtBairroPF"), QStringLiteral("Bairro"));
    c.edtCEP = leituraParte(w, QStringLiteral("edtCEPPF"), QStringLiteral("CEP"));
    c.edtCEP->setInputMask(QStringLiteral("99999-999;_"));
    auto* g = new QGridLayout(w);
    Celula(g, 0, 0, QStringLiteral("Código"), ComBotao(c.edtCodigo, c.btnCodigo));
    Celula(g, 0, 1, QStringLiteral("Aniversário"), c.edtAniversario);
    Celula(g, 0, 2, QStringLiteral("Cód. Cidade "), c.edtCodCidade);
    Celula(g, 0, 3, QStringLiteral("CPF"), c.edtCPF);
    Celula(g, 2, 0, QStringLiteral("Nome"), c.edtNome, 4);
    Celula(g, 4, 0, QStringLiteral("Logradouro"), c.edtLogradouro, 2);
    Celula(g, 4, 2, QStringLiteral("Número"), c.edtNumero);
    Celula(g, 4, 3, QStringLiteral("Complemento"), c.edtComplemento);
    Celula(g, 6, 0, QStringLiteral("Município"), c.edtMunicipio);
    Celula(g, 6, 1, QStringLiteral("Cód. UF "), c.edtCodUF);
    Celula(g, 6, 2, QStringLiteral("UF"), c.edtUF);
    Celula(g, 6, 3, QStringLiteral("Bairro"), c.edtBairro);
    Celula(g, 8, 0, QStringLiteral("CEP"), c.edtCEP);
    g->setRowStretch(10, 1);
    return w;
}

void TfrmNotaFiscal::limpaEmpresa(CamposEmpresa& c, bool comCodigo, bool comCNPJ) {
    for (QLineEdit* e : {c.edtIE, c.edtCodCidade, c.edtFantasia, c.edtRazao, c.edtLogradouro, c.edtNumero, c.edtComplemento,
                         c.edtMunicipio, c.edtUF, c.edtBairro, c.edtCEP, c.edtCodUF})
        e->clear();
    if (comCNPJ) c.edtCNPJ->clear();
    if (comCodigo) c.edtCodigo->clear();
}

void TfrmNotaFiscal::limpaPessoa(bool comCodigo) {
    CamposPessoa& c = DestinoPF;
    for (QLineEdit* e : {c.edtAniversario, c.edtCodCidade, c.edtCPF, c.edtNome, c.edtLogradouro, c.edtNumero, c.edtComplemento,
                         c.edtMunicipio, c.edtCodUF, c.edtUF, c.edtBairro, c.edtCEP})
        e->clear();
    if (comCodigo) c.edtCodigo->clear();
}

void TfrmNotaFiscal::mostraEmpresa(CamposEmpresa& c, db::Query& q) {
    auto campo = [&q](const char* nome) { return q.FieldByName(QLatin1String(nome)).AsString().trimmed(); };
    c.edtCodigo->setText(campo("CD"));
    c.edtCNPJ->setText(campo("cdCNPJ"));
    c.edtIE->setText(campo("cdIE"));
    c.edtRazao->setText(campo("nmRazaoSocial"));
    c.edtFantasia->setText(campo("nmFantasia"));
    c.edtLogradouro->setText(campo("nmLogradouro"));
    c.edtNumero->setText(campo("nnEndereco"));
    c.edtComplemento->setText(campo("dsComplemento"));
    c.edtBairro->setText(campo("nmBairro"));
    c.edtCEP->setText(cepOitoDigitos(campo("cdCEP")));
    c.edtCodCidade->setText(campo("cdCidade"));
    c.edtCodUF->setText(campo("cdEstado"));
    c.edtMunicipio->setText(campo("nmCidade"));
    c.edtUF->setText(campo("sgEstado"));
}

// ------------------------------------------------------------------ CFOP

void TfrmNotaFiscal::edtCFOPChange() {
    if (edtCFOP->text().trimmed() == tmpCFOP) return;
    idCFOP = 0;
    tmpCFOP.clear();
    mmoDescricao->clear();
    cmbTipoMovimento->clear();
    cmbRemetente->setCurrentIndex(-1);
}

void TfrmNotaFiscal::edtCFOPEnter() {
    if (flBusca || edtCFOP->text().trimmed().size() != 4) return;
    if (!CarregaCFOP()) return;
    habilitaCorpo(true);
    pgcPartes->setCurrentWidget(tbsEmitente);
    Emitente.edtCodigo->setFocus();
}

void TfrmNotaFiscal::btnCFOPClick() {
    TfrmCadCFOP form(this);
    if (!escolheNoCadastro(form, true)) return;
    // The pick confirms the code as Enter does: its type, return flag and
    // sender come with it.
    flBusca = true;
    edtCFOP->setText(form.QRY->FieldByName(QStringLiteral("cdCFOP")).AsString().trimmed());
    flBusca = false;
    if (!CarregaCFOP()) return;
    habilitaCorpo(true);
}

bool TfrmNotaFiscal::CarregaCFOP() {
    const QString codigo = edtCFOP->text().trimmed();
    db::Query& q = *m_qryCFOP;
    q.Close();
    q.Parameters.Clear();
    q.SQL.setText(QStringLiteral(
        "SELECT C.idCFOP, C.cdCFOP, C.dsCFOP, C.flEntrada, C.flDesativado, C.flDevolucao, R.idRemetenteCFOP, R.cdRemetenteCFOP, "
        "R.dsRemetenteCFOP, S1.idCSOSN AS idCSOSN1, S1.cdCSOSN || ' - ' || S1.dsCSOSN AS dsCSOSN1, "
        "S2.idCSOSN AS idCSOSN2, S2.cdCSOSN || ' - ' || S2.dsCSOSN AS dsCSOSN2, "
        "S3.idCSOSN AS idCSOSN3, S3.cdCSOSN || ' - ' || S3.dsCSOSN AS dsCSOSN3 "
        "FROM fisCFOP C INNER JOIN fisRemetenteCFOP R ON R.idRemetenteCFOP = C.idRemetenteCFOP "
        "LEFT JOIN fisCSOSN S1 ON S1.idCSOSN = C.idCSOSNPJSN LEFT JOIN fisCSOSN S2 ON S2.idCSOSN = C.idCSOSNPJ "
        "LEFT JOIN fisCSOSN S3 ON S3.idCSOSN = C.idCSOSNPF WHERE C.cdCFOP = :cd AND C.flDesativado = 0"));
    q.ParamByName(QStringLiteral("cd")).Value = codigo;
    Local->AbreConexao(q);
    if (q.IsEmpty()) {
        Local->MSG_OK(QStringLiteral("Não foi possível localizar o CFOP: ") + codigo +
                      QStringLiteral("\r\rVerifique se o mesmo encontra-se habilitado."));
        return false;
    }
    idCFOP = q.FieldByName(QStringLiteral("idCFOP")).AsInteger();
    tmpCFOP = codigo;
    mmoDescricao->setPlainText(q.FieldByName(QStringLiteral("dsCFOP")).AsString().trimmed());
    flCFOPDevol = q.FieldByName(QStringLiteral("flDevolucao")).AsBoolean();
    const bool entrada = q.FieldByName(QStringLiteral("flEntrada")).AsBoolean();
    cmbTipoMovimento->clear();
    cmbTipoMovimento->addItem(entrada ? QStringLiteral("0 - ENTRADA") : QStringLiteral("1 - SAÍDA"), entrada ? 0 : 1);
    cmbTipoMovimento->setCurrentIndex(0);
    edtVlFrete->Clear();
    if (flCFOPDevol) {
        edtVlFrete->setReadOnly(true);
        edtVlFrete->setStyleSheet(QStringLiteral("background-color: #d3d3d3;"));
    } else {
        cdTipoDoc = 0;
        cmbTipoDoc->clear();
        edtChave->clear();
        edtVlFrete->setReadOnly(false);
        edtVlFrete->setStyleSheet(QString());
    }
    cmbRemetente->clear();
    cmbRemetente->addItem(q.FieldByName(QStringLiteral("dsRemetenteCFOP")).AsString().trimmed(),
                          q.FieldByName(QStringLiteral("cdRemetenteCFOP")).AsInteger());
    cmbRemetente->setCurrentIndex(0);
    return true;
}

void TfrmNotaFiscal::MontaCSOSN(int cdCRT) {
    db::Query& q = *m_qryCFOP;
    if (!q.Active() || q.IsEmpty()) return;
    const char* id = nullptr;
    const char* ds = nullptr;
    if (cdCRT >= 1 && cdCRT <= 3) {
        id = "idCSOSN2";
        ds = "dsCSOSN2";
    } else if (cdCRT == 4) {
        id = "idCSOSN3";
        ds = "dsCSOSN3";
    } else {
        return;
    }
    cmbCSOSN->clear();
    if (!q.FieldByName(QLatin1String(id)).IsNull())
        cmbCSOSN->addItem(q.FieldByName(QLatin1String(ds)).AsString().trimmed(), q.FieldByName(QLatin1String(id)).AsInteger());
    cmbCSOSN->setCurrentIndex(cmbCSOSN->count() > 0 ? 0 : -1);
}

// ------------------------------------------------------------------ emitter

bool TfrmNotaFiscal::CarregaEmitente() {
    const QString codigo = Emitente.edtCodigo->text().trimmed();
    if (!codigoParteValido(codigo)) return false;
    m_qry->Close();
    m_qry->Parameters.Clear();
    m_qry->SQL.setText(QStringLiteral("SELECT ") + ColunasEmpresa +
                       QStringLiteral(", L.aliqICMS, L.nmLoja AS nmFantasia, L.idLoja AS ID, L.cdLoja AS CD, 'LOJA' AS Tipo "
                                      "FROM vwLoja L INNER JOIN vwPessoaJuridicaNFe PJ ON PJ.idPessoaJuridica = L.idPessoaJuridica "
                                      "WHERE L.cdLoja = :cd"));
    m_qry->ParamByName(QStringLiteral("cd")).Value = codigo.toLongLong();
    Local->AbreConexao(*m_qry);
    if (m_qry->IsEmpty()) return false;
    idEmitente = m_qry->FieldByName(QStringLiteral("idPessoaJuridica")).AsInteger();
    idLojaO = m_qry->FieldByName(QStringLiteral("ID")).AsInteger();
    cdCNPJO = m_qry->FieldByName(QStringLiteral("cdCNPJ")).AsString().trimmed();
    mostraEmpresa(Emitente, *m_qry);
    // Items are stock rows of the emitting store: another store drops them.
    LimpaItem();
    ProdutosNota.limpa();
    MontaListaProdutos();
    return true;
}

void TfrmNotaFiscal::edtEmitenteEnter() {
    if (CarregaEmitente()) {
        pgcPartes->setCurrentWidget(tbsDestinoPJ);
        DestinoPJ.edtCodigo->setFocus();
    } else {
        limpaEmpresa(Emitente, false);
    }
}

void TfrmNotaFiscal::btnEmitenteClick() {
    TfrmCadLoja form(this);
    if (!escolheNoCadastro(form, true)) return;
    Emitente.edtCodigo->setText(form.QRY->FieldByName(QStringLiteral("cdLoja")).AsString().trimmed());
    edtEmitenteEnter();
}

// ------------------------------------------------------------------ recipients

bool TfrmNotaFiscal::CarregaDestinatarioPJ() {
    const QString codigo = TGeral::RetornaNumeros(DestinoPJ.edtCodigo->text().trimmed());
    if (!codigoParteValido(codigo)) return false;
    QString sql = QStringLiteral("SELECT ") + ColunasEmpresa;
    switch (rgTipoDestinatario->ItemIndex()) {
    case 0:
        sql += QStringLiteral(", L.nmLoja AS nmFantasia, L.idLoja AS ID, L.cdLoja AS CD, 'LOJA' AS Tipo FROM vwLoja L "
                              "INNER JOIN vwPessoaJuridicaNFe PJ ON PJ.idPessoaJuridica = L.idPessoaJuridica WHERE L.cdLoja = :cd");
        break;
    case 1:
        sql += QStringLiteral(", PJ.nmFantasia, 0 AS ID, PJ.cdPessoa AS CD, 'CLIENTE' AS Tipo FROM vwPessoaJuridicaNFe PJ "
                              "WHERE PJ.cdPessoa = :cd");
        break;
    default:
        sql += QStringLiteral(", PJ.nmFantasia, 0 AS ID, F.cdFornecedor AS CD, 'FORNECEDOR' AS Tipo FROM estFornecedor F "
                              "INNER JOIN vwPessoaJuridicaNFe PJ ON PJ.idPessoaJuridica = F.idPessoa WHERE F.cdFornecedor = :cd");
        break;
    }
    m_qry->Close();
    m_qry->Parameters.Clear();
    m_qry->SQL.setText(sql);
    m_qry->ParamByName(QStringLiteral("cd")).Value = codigo.toLongLong();
    Local->AbreConexao(*m_qry);
    if (m_qry->IsEmpty()) return false;
    idDestinatario = m_qry->FieldByName(QStringLiteral("idPessoaJuridica")).AsInteger();
    cdCNPJD = m_qry->FieldByName(QStringLiteral("cdCNPJ")).AsString().trimmed();
    MontaCSOSN(m_qry->FieldByName(QStringLiteral("cdCRT")).AsInteger());
    flPessoaFisica = false;
    mostraEmpresa(DestinoPJ, *m_qry);
    edtContribuinte->setText(m_qry->FieldByName(QStringLiteral("dsTipoContribuinteICMS")).AsString().trimmed());
    return true;
}

void TfrmNotaFiscal::edtDestinoPJEnter() {
    if (CarregaDestinatarioPJ()) {
        limpaPessoa(true);
        pgcNota->setCurrentWidget(tbsProdutos);
        edtCodigo->setFocus();
    } else {
        limpaEmpresa(DestinoPJ, false);
        edtContribuinte->clear();
    }
}

void TfrmNotaFiscal::btnDestinoPJClick() {
    TfrmLocalizaEmpresa dlg(this);
    if (Local->ShowModal(dlg) != mrOk) return;
    const bool temLinha = dlg.qry->Active() && !dlg.qry->IsEmpty();
    {
        const QSignalBlocker b(rgTipoDestinatario);
        rgTipoDestinatario->setItemIndex(temLinha ? dlg.qry->FieldByName(QStringLiteral("nnTipo")).AsInteger() : 0);
    }
    DestinoPJ.edtCodigo->setText(temLinha ? dlg.qry->FieldByName(QStringLiteral("CD")).AsString().trimmed() : QString());
    edtDestinoPJEnter();
}

bool TfrmNotaFiscal::CarregaDestinatarioPF() {
    const QString codigo = DestinoPF.edtCodigo->text().trimmed();
    if (!codigoParteValido(codigo)) return false;
    m_qry->Close();
    m_qry->Parameters.Clear();
    m_qry->SQL.setText(QStringLiteral(
        "SELECT P.idPessoa, P.cdPessoa, P.nmPessoa, P.dtNascimento, P.cdCPFCNPJ, E.idLogradouro, E.nmLogradouro, P.nnEndereco, "
        "P.dsComplemento, E.idBairro, E.nmBairro, E.idCidade, C.cdCidade, E.nmCidade, E.idEstado, E.idEstado AS cdEstado, "
        "E.sgEstado, E.cdCEP, P.cdIE FROM vwPessoa P LEFT JOIN vwEndereco E ON E.idLogradouro = P.idLogradouro "
        "LEFT JOIN tbgCidade C ON C.idCidade = E.idCidade WHERE P.cdPessoa = :cd"));
    m_qry->ParamByName(QStringLiteral("cd")).Value = codigo.toLongLong();
    Local->AbreConexao(*m_qry);
    if (m_qry->IsEmpty()) return false;
    auto campo = [this](const char* nome) { return m_qry->FieldByName(QLatin1String(nome)).AsString().trimmed(); };
    idDestinatario = m_qry->FieldByName(QStringLiteral("idPessoa")).AsInteger();
    cdCNPJD = campo("cdCPFCNPJ");
    MontaCSOSN(4);
    flPessoaFisica = true;
    const QDateTime nascimento = m_qry->FieldByName(QStringLiteral("dtNascimento")).AsDateTime();
    DestinoPF.edtCodigo->setText(campo("cdPessoa"));
    DestinoPF.edtNome->setText(campo("nmPessoa"));
    DestinoPF.edtAniversario->setText(nascimento.isValid() ? nascimento.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("N/C"));
    DestinoPF.edtCPF->setText(campo("cdCPFCNPJ"));
    DestinoPF.edtLogradouro->setText(campo("nmLogradouro"));
    DestinoPF.edtNumero->setText(campo("nnEndereco"));
    DestinoPF.edtComplemento->setText(campo("dsComplemento"));
    DestinoPF.edtBairro->setText(campo("nmBairro"));
    DestinoPF.edtCodCidade->setText(campo("cdCidade"));
    DestinoPF.edtMunicipio->setText(campo("nmCidade"));
    DestinoPF.edtCodUF->setText(campo("cdEstado"));
    DestinoPF.edtUF->setText(campo("sgEstado"));
    DestinoPF.edtCEP->setText(cepOitoDigitos(campo("cdCEP")));
    return true;
}

void TfrmNotaFiscal::edtDestinoPFEnter() {
    if (CarregaDestinatarioPF()) {
        limpaEmpresa(DestinoPJ, true);
        edtContribuinte->clear();
        pgcNota->setCurrentWidget(tbsProdutos);
        edtCodigo->setFocus();
    } else {
        limpaPessoa(false);
    }
}

void TfrmNotaFiscal::btnDestinoPFClick() {
    TfrmCadPessoaFisica form(this);
    if (!escolheNoCadastro(form, false)) return;
    DestinoPF.edtCodigo->setText(form.QRY->FieldByName(QStringLiteral("cdPessoa")).AsString().trimmed());
    edtDestinoPFEnter();
}

// ------------------------------------------------------------------ referenced key

void TfrmNotaFiscal::edtChaveChange() {
    const QString chave = edtChave->text().trimmed();
    if (chave.isEmpty()) {
        imgChaveValida->hide();
        imgChaveInvalida->hide();
        cdTipoDoc = 0;
        cmbTipoDoc->clear();
        return;
    }
    const bool valida = ValidarChaveNFe(chave);
    imgChaveValida->setVisible(valida);
    imgChaveInvalida->setVisible(!valida);
    if (valida) {
        LocalizaChaveDocumento();
    } else {
        cdTipoDoc = 0;
        cmbTipoDoc->clear();
    }
}

void TfrmNotaFiscal::LocalizaChaveDocumento() {
    m_qry->Close();
    m_qry->Parameters.Clear();
    m_qry->SQL.setText(QStringLiteral("SELECT idDoc, chDoc, cdTipo, Tipo, LojaFiscal FROM vwChaveDocumento WHERE chDoc = :ch "
                                      "ORDER BY cdTipo, idDoc LIMIT 1"));
    m_qry->ParamByName(QStringLiteral("ch")).Value = edtChave->text().trimmed();
    Local->AbreConexao(*m_qry);
    cmbTipoDoc->clear();
    if (m_qry->IsEmpty()) {
        cdTipoDoc = 0;
        cmbTipoDoc->addItem(QStringLiteral("CHAVE NÃO LOCALIZADA"), 0);
    } else {
        cdTipoDoc = m_qry->FieldByName(QStringLiteral("cdTipo")).AsInteger();
        cmbTipoDoc->addItem(m_qry->FieldByName(QStringLiteral("Tipo")).AsString().trimmed(),
                            m_qry->FieldByName(QStringLiteral("idDoc")).AsInteger());
    }
    cmbTipoDoc->setCurrentIndex(0);
}
