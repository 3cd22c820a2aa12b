#include "ufrmCadProtocolo.h"
#include "core/CamposCadastro.h"
#include "core/BuildSettings.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/EditMask.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString DestinoProtocolos = QStringLiteral("KOV - CENTRO ADMINISTRATIVO");
const QString AssuntoNovoProtocolo = QStringLiteral("ÓTICAS ZORVI");
const QString AssuntoProtocolo = QStringLiteral("ÓTICAS ZORVI - VOQA");
const QString TelefoneEmBranco = QStringLiteral("(  )       -    ");

// A day typed in the search box ("dd/mm/yyyy", single digits allowed).
QDate dataDigitada(const QString& texto) {
    const QString t = texto.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
    return d;
}

bool numeroInteiro(const QString& texto) {
    bool ok = false;
    texto.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

TfrmCadProtocolo::TfrmCadProtocolo(QWidget* parent) : TfrmCad_SPMestreDetalhe(parent) {
    setObjectName(QStringLiteral("frmCadProtocolo"));
    setWindowTitle(QStringLiteral("Cadastro de Protocolo"));
    // Tickets live in the corporate database; its connection opens when the form shows.
    QRY->setConnection(DM->ADOConnection2);
    SPI.setConnection(DM->ADOConnection2);
    SPU.setConnection(DM->ADOConnection2);
    SPD.setConnection(DM->ADOConnection2);
    // A change goes through the insert procedure with the ticket's key.
    SPI.setProcedureName(QStringLiteral("SPIproProtocolo2"));
    SPU.setProcedureName(QStringLiteral("SPIproProtocolo2"));
    SPD.setProcedureName(QStringLiteral("SPDproProtocolo"));
    LinhasLista = 30;

    Localiza.Adiciona(QStringLiteral("Número"), QStringLiteral("P.nnProtocolo"),
                      TipoLocaliza::Numero);
    Localiza.Adiciona(QStringLiteral("Título"), QStringLiteral("P.dsTitulo"));
    Localiza.Adiciona(QStringLiteral("Status"), QStringLiteral("SS.nmStatusSolicitacao"));
    // The day from its start, inclusive, to the next day's start, exclusive;
    // MontaQry binds the typed day as a date.
    Localiza.Adiciona(QStringLiteral("Data"), [](const db::Dialect& d, const QString& p) {
        return QStringLiteral("P.dtProtocolo >= ") + p + QStringLiteral(" AND P.dtProtocolo < ") +
               d.addDays(p, 1);
    });

    auto* grade = new QGridLayout(tbsPrincipal);
    int linha = 0;
    auto rotulo = [&](const QString& texto, QWidget* w, int coluna, int largura = 1) {
        auto* l = new QLabel(texto, tbsPrincipal);
        l->setBuddy(w);
        grade->addWidget(l, linha, coluna);
        grade->addWidget(w, linha + 1, coluna, 1, largura);
    };
    edtNnProtocolo = NovoEditLeitura(tbsPrincipal, "edtNnProtocolo", {});
    edtNnProtocolo->setToolTip(QStringLiteral("Número"));
    edtDtProtocolo = NovoEditLeitura(tbsPrincipal, "edtDtProtocolo", {});
    ui::setEditMask(edtDtProtocolo, QStringLiteral("!99/99/9999;1;_"));
    edtDtProtocolo->setToolTip(QStringLiteral("Data"));
    edtHhProtocolo = NovoEditLeitura(tbsPrincipal, "edtHhProtocolo", {});
    ui::setEditMask(edtHhProtocolo, QStringLiteral("!99:99;1;_"));
    edtHhProtocolo->setToolTip(QStringLiteral("Hora"));
    edtNmSolicitante = NovoEditLeitura(tbsPrincipal, "edtNmSolicitante", {});
    edtNmSolicitante->setToolTip(QStringLiteral("Solicitante"));
    rotulo(QStringLiteral("Número"), edtNnProtocolo, 0);
    rotulo(QStringLiteral("Data"), edtDtProtocolo, 1);
    rotulo(QStringLiteral("Hora"), edtHhProtocolo, 2);
    rotulo(QStringLiteral("Solicitante"), edtNmSolicitante, 3);
    linha += 2;

    edtNmFilial = NovoEditLeitura(tbsPrincipal, "edtNmFilial", {});
    edtNmFilial->setToolTip(QStringLiteral("Filial"));
    edtDestino = NovoEditLeitura(tbsPrincipal, "edtDestino", {});
    edtDestino->setToolTip(QStringLiteral("Destino"));
    edtAssunto = NovoEditLeitura(tbsPrincipal, "edtAssunto", {});
    edtAssunto->setToolTip(QStringLiteral("Assunto"));
    rotulo(QStringLiteral("Filial"), edtNmFilial, 0, 2);
    rotulo(QStringLiteral("Destino"), edtDestino, 2);
    rotulo(QStringLiteral("Assunto"), edtAssunto, 3);
    linha += 2;

    edtDsTitulo = NovoEdit(tbsPrincipal, "edtDsTitulo", {});
    edtDsTitulo->setMaxLength(50);
    edtDsTitulo->setToolTip(QStringLiteral("Título"));
    edtDsEmail = NovoEdit(tbsPrincipal, "edtDsEmail", {});
    edtDsEmail->setMaxLength(50);
    edtDsEmail->setToolTip(QStringLiteral("E-mail"));
    edtdsTelefone = NovoEdit(tbsPrincipal, "edtdsTelefone", {});
    ui::setEditMask(edtdsTelefone, QStringLiteral("!(99) 9 9999-9999;1;_"));
    edtdsTelefone->setToolTip(QStringLiteral("Telefone"));
    rotulo(QStringLiteral("Título"), edtDsTitulo, 0, 2);
    rotulo(QStringLiteral("E-mail"), edtDsEmail, 2);
    rotulo(QStringLiteral("Telefone"), edtdsTelefone, 3);
    linha += 2;

    redDsSolicitacao = new QTextEdit(tbsPrincipal);
    redDsSolicitacao->setObjectName(QStringLiteral("redDsSolicitacao"));
    redDsSolicitacao->setToolTip(QStringLiteral("Texto"));
    redDsSolicitacao->setTabChangesFocus(true);
    rotulo(QStringLiteral("Texto"), redDsSolicitacao, 0, 4);
    grade->setRowStretch(linha + 1, 1);

    tbsAnexos = new QWidget;
    tbsAnexos->setObjectName(QStringLiteral("tbsAnexos"));
    auto* anexos = new QVBoxLayout(tbsAnexos);
    lsvAnexos = NovaLista(tbsAnexos, "lsvAnexos",
                          {QStringLiteral("Nome do arquivo"), QStringLiteral("Tamanho")});
    anexos->addWidget(lsvAnexos, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnDownload = new QPushButton(QStringLiteral("Download"), tbsAnexos);
    btnDownload->setObjectName(QStringLiteral("btnDownload"));
    btnAnexar = new QPushButton(QStringLiteral("Anexar"), tbsAnexos);
    btnAnexar->setObjectName(QStringLiteral("btnAnexar"));
    botoes->addWidget(btnDownload);
    botoes->addWidget(btnAnexar);
    anexos->addLayout(botoes);
    pgcDados->addTab(tbsAnexos, QStringLiteral("Anexos"));

    tbsHistorico = new QWidget;
    tbsHistorico->setObjectName(QStringLiteral("tbsHistorico"));
    auto* historico = new QVBoxLayout(tbsHistorico);
    lsvHistorico = NovaLista(
            tbsHistorico, "lsvHistorico",
            {QStringLiteral("Data"), QStringLiteral("Descrição"), QStringLiteral("Usuário")});
    historico->addWidget(lsvHistorico);
    pgcDados->addTab(tbsHistorico, QStringLiteral("Histórico"));

    resize(720, 520);
}

bool TfrmCadProtocolo::AdministradorProtocolos() {
    bool ok = false;
    const int id = BuildSettings::value(BuildSettings::ProtocolAdministrator).trimmed().toInt(&ok);
    return ok && id > 0 && Local->idUsuario == id;
}

void TfrmCadProtocolo::FormShow() {
    DM->Corporativo();
    TfrmCad_SPMestreDetalhe::FormShow();
    aplicaAbasVisiveis();
}

void TfrmCadProtocolo::aplicaAbasVisiveis() {
    if (!SomenteAbaPrincipal) return;
    for (int i = 1; i < pgcDados->count(); ++i) pgcDados->setTabVisible(i, false);
}

void TfrmCadProtocolo::tbsDadosShow() {
    TfrmCad_SPMestreDetalhe::tbsDadosShow();
    aplicaAbasVisiveis();
}

void TfrmCadProtocolo::tbtCancelaClick() {
    TfrmCad_SPMestreDetalhe::tbtCancelaClick();
    aplicaAbasVisiveis();
}

void TfrmCadProtocolo::AjustaAbasAposGravar() {
    TfrmCad_SPMestreDetalhe::AjustaAbasAposGravar();
    aplicaAbasVisiveis();
}

// ------------------------------------------------------------------ hooks

void TfrmCadProtocolo::MontaQry(bool PreencherCampos) {
    DM->Corporativo();
    QRY->Close();
    QRY->SQL.Clear();
    QRY->Parameters.Clear();
    // Corporate and main tables cannot meet in one statement (SQLite keeps the
    // corporate database in another file): every name here is corporate.
    QRY->SQL.Add(QStringLiteral(
            "SELECT P.idProtocolo, P.nnProtocolo, P.dtProtocolo, P.dsTitulo, P.dsEmail, "
            "P.dsTelefone, P.dsSolicitacao, "
            "P.idSolicitante, P.idStatusSolicitacao, P.idStatusProducao, SS.nmStatusSolicitacao, "
            "SP.nmStatusProducao, "
            "A.dsAssunto, D.nmDestino, PE.nmPessoa AS nmSolicitante "
            "FROM dbCorporativo.ProProtocolo P "
            "LEFT JOIN dbCorporativo.proStatusSolicitacao SS ON SS.idStatusSolicitacao = "
            "P.idStatusSolicitacao "
            "LEFT JOIN dbCorporativo.proStatusProducao SP ON SP.idStatusProducao = "
            "P.idStatusProducao "
            "LEFT JOIN dbCorporativo.ProAssuntoDestino A ON A.idAssunto = P.idAssunto "
            "LEFT JOIN dbCorporativo.ProDestino D ON D.idDestino = A.idDestino "
            "LEFT JOIN dbCorporativo.SegUsuario U ON U.idPessoa = P.idSolicitante "
            "LEFT JOIN dbCorporativo.TbgPessoa PE ON PE.idPessoa = U.idPessoa"));
    QRY->SQL.Add(QStringLiteral(
            "WHERE P.idStatusSolicitacao IN (1, 2) AND P.idSolicitante = :idSolicitante"));
    QRY->ParamByName(QStringLiteral("idSolicitante")).Value = Local->idUsuarioCorporativo;
    const bool umProtocolo = FiltraPelaChave(PreencherCampos);
    if (umProtocolo) {
        QRY->SQL.Add(QStringLiteral("AND P.idProtocolo = :ChaveID"));
        QRY->ParamByName(QStringLiteral("ChaveID")).Value = ChaveID;
    } else if (Op == TOperacao::l) {
        const QString condicao = CondicaoLocaliza();
        if (!condicao.isEmpty()) QRY->SQL.Add(condicao);
        if (cmbLocalizaPor->currentIndex() == LocalizaData)
            QRY->ParamByName(LocalizaPor::Parametro.mid(1)).Value =
                    dataDigitada(EdtTextoLocaliza->text());
    }
    QRY->SQL.Add(QStringLiteral("ORDER BY P.dtProtocolo DESC, P.idProtocolo DESC") +
                 (umProtocolo ? QString() : LimiteLista()));
}

void TfrmCadProtocolo::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(QStringLiteral("nnProtocolo"), QStringLiteral("Número"), 50,
                           taRightJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("dtProtocolo"), QStringLiteral("Data"), 120,
                           taLeftJustify, dbg, 3);
    TGeral::AdicionaColuna(QStringLiteral("dsTitulo"), QStringLiteral("Título"), 300, taLeftJustify,
                           dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("nmStatusSolicitacao"), QStringLiteral("Status"), 100,
                           taLeftJustify, dbg, 0);
}

void TfrmCadProtocolo::parametrosComuns(db::StoredProc& sp) {
    DM->Corporativo();
    sp.ParamByName(QStringLiteral("@dtProtocolo")).Value = Local->DataServidor();
    sp.ParamByName(QStringLiteral("@dsTitulo")).Value = edtDsTitulo->text().trimmed();
    sp.ParamByName(QStringLiteral("@dsSolicitacao")).Value = redDsSolicitacao->toPlainText();
    sp.ParamByName(QStringLiteral("@idSolicitante")).Value = Local->idUsuarioCorporativo;
    sp.ParamByName(QStringLiteral("@idStatusSolicitacao")).Value = 1;
    sp.ParamByName(QStringLiteral("@idStatusProducao")).Value = 1;
    sp.ParamByName(QStringLiteral("@idAssunto")).Value = idAssuntoProtocolos;
    sp.ParamByName(QStringLiteral("@flRejeicaoLida")).Value = false;
}

void TfrmCadProtocolo::SetInsert() {
    // A key left over from the previous insert would turn this one into a change.
    SPI.Parameters.Clear();
    parametrosComuns(SPI);
    SPI.ParamByName(QStringLiteral("@dsEMail")).Value = TGeral::RetornaNulo(edtDsEmail->text());
    SPI.ParamByName(QStringLiteral("@dsTelefone")).Value =
            TGeral::RetornaNulo(edtdsTelefone->text());
    SPI.ParamByName(QStringLiteral("@idFilial")).Value = idFilialProtocolos;
}

void TfrmCadProtocolo::SetUpdate() {
    SPU.Parameters.Clear();
    SPU.ParamByName(QStringLiteral("@idProtocolo")).Value = ChaveID;
    parametrosComuns(SPU);
    SPU.ParamByName(QStringLiteral("@dsEMail")).Value = edtDsEmail->text();
    SPU.ParamByName(QStringLiteral("@dsTelefone")).Value = edtdsTelefone->text();
}

void TfrmCadProtocolo::SetDelete() {
    DM->Corporativo();
    SPD.Parameters.Clear();
    SPD.ParamByName(QStringLiteral("@idProtocolo")).Value = ChaveID;
}

void TfrmCadProtocolo::SetKey() {
    ChaveID = SPI.ParamByName(QStringLiteral("@idProtocolo")).Value.toInt();
}

void TfrmCadProtocolo::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idProtocolo")).AsInteger();
    edtNnProtocolo->setText(QRY->FieldByName(QStringLiteral("nnProtocolo")).AsString());
    const QDateTime quando = QRY->FieldByName(QStringLiteral("dtProtocolo")).AsDateTime();
    edtDtProtocolo->setText(quando.toString(QStringLiteral("dd/MM/yyyy")));
    edtHhProtocolo->setText(quando.toString(QStringLiteral("HH:mm")));
    edtNmSolicitante->setText(
            QRY->FieldByName(QStringLiteral("nmSolicitante")).AsString().trimmed());
    // The logged-in user's shop, not the ticket's branch.
    edtNmFilial->setText(Local->nmLoja);
    edtDestino->setText(DestinoProtocolos);
    edtAssunto->setText(AssuntoProtocolo);
    edtDsEmail->setText(QRY->FieldByName(QStringLiteral("dsEmail")).AsString());
    edtdsTelefone->setText(QRY->FieldByName(QStringLiteral("dsTelefone")).AsString());
    edtDsTitulo->setText(QRY->FieldByName(QStringLiteral("dsTitulo")).AsString());
    redDsSolicitacao->setPlainText(QRY->FieldByName(QStringLiteral("dsSolicitacao")).AsString());
}

void TfrmCadProtocolo::Foco() {
    edtDsTitulo->setFocus();
    edtDsTitulo->selectAll();
}

// ---------------------------------------------------------------- buttons

void TfrmCadProtocolo::tbtIncluiClick() {
    if (Local->idUsuarioCorporativo == 0) {
        Local->MSG_OK(QStringLiteral("Você não possui um usuário ADM vinculado!"));
        return;
    }
    TfrmCad_SPMestreDetalhe::tbtIncluiClick();
    if (Op != TOperacao::i) return;
    const QDateTime agora = Local->DataServidor();
    edtDtProtocolo->setText(agora.toString(QStringLiteral("dd/MM/yyyy")));
    edtHhProtocolo->setText(agora.toString(QStringLiteral("HH:mm")));
    edtNmFilial->setText(Local->nmLoja);
    edtNmSolicitante->setText(Local->Nome);
    edtDestino->setText(DestinoProtocolos);
    edtAssunto->setText(AssuntoNovoProtocolo);
}

void TfrmCadProtocolo::tbtGravaClick() {
    auto recusa = [](const QString& texto, QWidget* campo) {
        Local->MSG_OK(texto);
        campo->setFocus();
    };
    const QString email = edtDsEmail->text().trimmed();
    if (!email.isEmpty() && !TGeral::ValidaEmail(email))
        return recusa(QStringLiteral("Informe um endereço de email válido!"), edtDsEmail);
    if (ui::maskEditText(edtdsTelefone) == TelefoneEmBranco)
        return recusa(QStringLiteral("Informe um número de telefone para contato!"), edtdsTelefone);
    if (edtDsTitulo->text().trimmed().isEmpty())
        return recusa(QStringLiteral("Informe o título da solicitação!"), edtDsTitulo);
    if (redDsSolicitacao->toPlainText().trimmed().isEmpty())
        return recusa(QStringLiteral("Descreva a sua solicitação!"), redDsSolicitacao);
    TfrmCad_SPMestreDetalhe::tbtGravaClick();
}

void TfrmCadProtocolo::tbtExcluiClick() {
    // Only the protocol administrator deletes tickets; for anyone else the button does nothing.
    if (!AdministradorProtocolos()) return;
    TfrmCad_SPMestreDetalhe::tbtExcluiClick();
    aplicaAbasVisiveis();
}

void TfrmCadProtocolo::btnLocalizaClick() {
    const QString texto = EdtTextoLocaliza->text();
    if (!texto.trimmed().isEmpty()) {
        if (cmbLocalizaPor->currentIndex() == LocalizaNumero && !numeroInteiro(texto)) {
            Local->MSG_OK(QStringLiteral("O número do protocolo deve ser um número inteiro!"),
                          true);
            return;
        }
        if (cmbLocalizaPor->currentIndex() == LocalizaData && !dataDigitada(texto).isValid()) {
            Local->MSG_OK(QStringLiteral("Informe uma data válida (dd/mm/aaaa)!"), true);
            return;
        }
    }
    TfrmCad_SPMestreDetalhe::btnLocalizaClick();
}
