#include "ufrmCadAreaCobranca.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/SelecaoCadastro.h"
#include "admin/ufrmCadUsuario.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/TButtonedEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmCadAreaCobranca::TfrmCadAreaCobranca(QWidget* parent) : TfrmCad_SPMestreDetalhe(parent) {
    setObjectName(QStringLiteral("frmCadAreaCobranca"));
    setWindowTitle(QStringLiteral("Área de Cobrança"));
    SPI.setProcedureName(QStringLiteral("SPIfinArea"));
    SPU.setProcedureName(QStringLiteral("SPUfinArea"));
    SPD.setProcedureName(QStringLiteral("SPDfinArea"));
    Localiza.Adiciona(QStringLiteral("Área"), QStringLiteral("A.nmArea"));
    Localiza.Adiciona(QStringLiteral("Responsável"), QStringLiteral("U.nmUsuario"));
    QtdAbasFixas = 1;
    Documento = true;
    pgcDados->setTabText(0, QStringLiteral("Dados"));

    auto* area = new QGroupBox(QStringLiteral("DADOS DA ÁREA"), tbsPrincipal);
    auto* ga = new QGridLayout(area);
    edtIdentificacao =
            NovoEdit(area, "edtIdentificacao", QStringLiteral("Identificação da Área"), 100);
    MaiusculasAoDigitar(edtIdentificacao);
    bedtResponsavel = new TButtonedEdit(area);
    bedtResponsavel->setNome(QStringLiteral("bedtResponsavel"));
    bedtResponsavel->setMaxLength(100);
    chkCall = NovaCaixa(area, "chkCall", QStringLiteral("Área Destinada ao Call Center"));
    Celula(ga, 0, 0, QStringLiteral("Identificação da Área:"), edtIdentificacao, 2);
    Celula(ga, 2, 0, QStringLiteral("Responsável:"), bedtResponsavel);
    ga->addWidget(chkCall, 3, 1);
    auto* lojas = new QGroupBox(QStringLiteral("LOJAS"), tbsPrincipal);
    auto* gl = new QGridLayout(lojas);
    cbbLoja = NovoCombo(lojas, "cbbLoja", QStringLiteral("Loja"));
    btnAdicionarCondutor = new QPushButton(QStringLiteral("Adicionar"), lojas);
    btnAdicionarCondutor->setObjectName(QStringLiteral("btnAdicionarCondutor"));
    btnAdicionarCondutor->setAutoDefault(false);
    lsvCidades = NovaLista(lojas, "lsvCidades", {QStringLiteral("Lojas")});
    lsvCidades->installEventFilter(this);
    Celula(gl, 0, 0, QStringLiteral("Loja:"), cbbLoja);
    gl->addWidget(btnAdicionarCondutor, 1, 1);
    gl->addWidget(lsvCidades, 2, 0, 1, 2);
    gl->addWidget(new QLabel(QStringLiteral("Pressione DELETE para apagar"), lojas), 3, 0, 1, 2);
    auto* l = new QVBoxLayout(tbsPrincipal);
    l->addWidget(area);
    l->addWidget(lojas, 1);
    resize(640, 560);

    Liga(bedtResponsavel, &TButtonedEdit::RightButtonClick,
         [this] { bedtResponsavelRightButtonClick(); });
    Liga(btnAdicionarCondutor, &QPushButton::clicked, [this] { btnAdicionarCondutorClick(); });
}

bool TfrmCadAreaCobranca::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lsvCidades && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        Evento([this] { RemoveLoja(); });
        return true;
    }
    return TfrmCad_SPMestreDetalhe::eventFilter(watched, event);
}

void TfrmCadAreaCobranca::RetornaDados() { MontaLojas(); }

// The stores not yet listed.
void TfrmCadAreaCobranca::MontaLojas() {
    QList<int> listadas;
    for (int i = 0; i < lsvCidades->topLevelItemCount(); ++i)
        listadas << lsvCidades->topLevelItem(i)->data(0, Qt::UserRole).toInt();
    db::Query q(DM->ADOConnection1);
    MontaComboSQL(&q,
                  QStringLiteral("SELECT idLoja, nmLoja FROM tbgLoja") +
                          (listadas.isEmpty() ? QString()
                                              : QStringLiteral(" WHERE idLoja NOT IN ") +
                                                        db::Dialect::inList(listadas)) +
                          QStringLiteral(" ORDER BY nmLoja"),
                  QStringLiteral("- Selecione a Loja -"), QStringLiteral("idLoja"),
                  QStringLiteral("nmLoja"), cbbLoja);
}

void TfrmCadAreaCobranca::MontaQry(bool PreencherCampos) {
    MontaLista(QStringLiteral("SELECT A.idArea, A.nmArea, A.idFuncionario, A.flCallCenter, "
                              "U.NomeEUsuario FROM finArea A "
                              "INNER JOIN vwUsuario U ON U.idUsuario = A.idFuncionario "),
               QStringLiteral("A.idArea"), QStringLiteral("A.nmArea"), PreencherCampos);
}

void TfrmCadAreaCobranca::SetVisible() {
    dbg->clearColumns();
    dbg->addColumn({QStringLiteral("nmArea"), QStringLiteral("Identificação"), 250});
    dbg->addColumn({QStringLiteral("NomeEUsuario"), QStringLiteral("Responsável"), 250});
    dbg->addColumn({QStringLiteral("flCallCenter"), QStringLiteral("Call Center"), 80,
                    Qt::AlignLeft | Qt::AlignVCenter, db::ColumnFormat::YesNo});
}

void TfrmCadAreaCobranca::SetInsert() {
    SPI.ParamByName(QStringLiteral("@idArea")).Value = QVariant();
    SPI.ParamByName(QStringLiteral("@nmArea")).Value = edtIdentificacao->text().trimmed();
    SPI.ParamByName(QStringLiteral("@idFuncionario")).Value = idResponsavel;
    SPI.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    SPI.ParamByName(QStringLiteral("@flCallCenter")).Value = chkCall->isChecked();
}

void TfrmCadAreaCobranca::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idArea")).Value = ChaveID;
    SPU.ParamByName(QStringLiteral("@nmArea")).Value = edtIdentificacao->text().trimmed();
    SPU.ParamByName(QStringLiteral("@idFuncionario")).Value = idResponsavel;
    SPU.ParamByName(QStringLiteral("@flCallCenter")).Value = chkCall->isChecked();
}

void TfrmCadAreaCobranca::SetDelete() {
    SPD.ParamByName(QStringLiteral("@idArea")).Value = ChaveID;
}
void TfrmCadAreaCobranca::SetKey() {
    ChaveID = SPI.ParamByName(QStringLiteral("@idArea")).Value.toInt();
}

void TfrmCadAreaCobranca::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idArea")).AsInteger();
    edtIdentificacao->setText(QRY->FieldByName(QStringLiteral("nmArea")).AsString().trimmed());
    idResponsavel = QRY->FieldByName(QStringLiteral("idFuncionario")).AsInteger();
    bedtResponsavel->setText(QRY->FieldByName(QStringLiteral("NomeEUsuario")).AsString().trimmed());
    chkCall->setChecked(QRY->FieldByName(QStringLiteral("flCallCenter")).AsInteger() != 0);
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral("SELECT DISTINCT L.idLoja, L.nmLoja FROM tbgLoja L INNER JOIN "
                                 "finAreaCidade AC ON AC.idLoja = L.idLoja "
                                 "WHERE AC.idArea = :a ORDER BY L.nmLoja"));
    q.ParamByName(QStringLiteral("a")).Value = ChaveID;
    Local->AbreConexao(q);
    lsvCidades->clear();
    for (q.First(); !q.Eof(); q.Next()) {
        auto* it = new QTreeWidgetItem(
                lsvCidades, {q.FieldByName(QStringLiteral("nmLoja")).AsString().trimmed()});
        it->setData(0, Qt::UserRole, q.FieldByName(QStringLiteral("idLoja")).AsInteger());
    }
    MontaLojas();
}

void TfrmCadAreaCobranca::Foco() {
    edtIdentificacao->setFocus();
    edtIdentificacao->selectAll();
}

void TfrmCadAreaCobranca::tbtIncluiClick() {
    TfrmCad_SPMestreDetalhe::tbtIncluiClick();
    lsvCidades->clear();
    ChaveID = 0;
    idResponsavel = 0;
    MontaLojas();
}

void TfrmCadAreaCobranca::bedtResponsavelRightButtonClick() {
    idResponsavel = 0;
    bedtResponsavel->clear();
    TfrmCadUsuario f;
    f.OcultarBarraSuperior();
    const int id = SelecionaNoCadastro(*this, f);
    if (id <= 0) return;
    idResponsavel = id;
    bedtResponsavel->setText(
            Local->Volte(QStringLiteral("SELECT NomeEUsuario FROM vwUsuario WHERE idUsuario = :u"),
                         QStringLiteral("NomeEUsuario"), {{QStringLiteral("u"), id}}, QString())
                    .toString()
                    .trimmed());
}

void TfrmCadAreaCobranca::btnAdicionarCondutorClick() {
    if (cbbLoja->currentIndex() <= 0) {
        RecusaCampo(QStringLiteral("Localize a Loja!"), cbbLoja);
        return;
    }
    auto* it = new QTreeWidgetItem(lsvCidades, {cbbLoja->currentText()});
    it->setData(0, Qt::UserRole, cbbLoja->currentData().toInt());
    MontaLojas();
}

void TfrmCadAreaCobranca::RemoveLoja() {
    if (QTreeWidgetItem* it = lsvCidades->currentItem()) {
        delete it;
        MontaLojas();
    }
}

bool TfrmCadAreaCobranca::ValidaGravacao() {
    if (edtIdentificacao->text().trimmed().isEmpty())
        return Recusa(QStringLiteral("Informe a descrição da área!"), edtIdentificacao);
    if (idResponsavel <= 0)
        return Recusa(
                QStringLiteral("Localize o funcionário responsável pela fidelização da área!"),
                bedtResponsavel);
    if (lsvCidades->topLevelItemCount() == 0)
        return Recusa(QStringLiteral("Informe as cidades!"), cbbLoja);
    return true;
}

// The stores are replaced in the save's own transaction: the area and its
// stores are written together or not at all.
bool TfrmCadAreaCobranca::GravaDetalhes() {
    db::StoredProc limpa(DM->ADOConnection1, QStringLiteral("SPDfinAreaCidade"));
    limpa.ParamByName(QStringLiteral("@idArea")).Value = ChaveID;
    limpa.ExecProc();
    for (int i = 0; i < lsvCidades->topLevelItemCount(); ++i) {
        db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPIfinAreaCidade2"));
        sp.ParamByName(QStringLiteral("@idAreaCidade")).Value = QVariant();
        sp.ParamByName(QStringLiteral("@idArea")).Value = ChaveID;
        sp.ParamByName(QStringLiteral("@idLoja")).Value =
                lsvCidades->topLevelItem(i)->data(0, Qt::UserRole).toInt();
        sp.ExecProc();
        if (sp.Recusou())
            return RecusaGravacao(QStringLiteral("Não foi possível gravar a loja %1 da área!")
                                          .arg(lsvCidades->topLevelItem(i)->text(0)));
    }
    return true;
}
