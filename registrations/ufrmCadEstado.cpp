#include "ufrmCadEstado.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/NumericEdits.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A rate as the lists show it: decimal comma, no trailing zeros.
QString textoAliquota(double v) {
    QString t = QString::number(v, 'f', 4);
    while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.')))) t.chop(1);
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

} // namespace

TfrmCadEstado::TfrmCadEstado(QWidget* parent)
    : TfrmCad_SPMestreDetalhe(parent), SPIfisAliquotaICMS(DM->ADOConnection1, QStringLiteral("SPIfisAliquotaICMS")),
      SPDfisAliquotaICMS(DM->ADOConnection1, QStringLiteral("SPDfisAliquotaICMS")) {
    setObjectName(QStringLiteral("frmCadEstado"));
    setWindowTitle(QStringLiteral("Cadastro de Estado"));
    SPU.setProcedureName(QStringLiteral("SPUtbgEstado"));
    SPD.setProcedureName(QStringLiteral("SPDtbgEstado"));
    Localiza.Adiciona(QStringLiteral("Nome"), QStringLiteral("E.nmEstado"));
    setTag(102011000);
    setTagExclui(102011005);
    qryDados = new db::Query(DM->ADOConnection1, this);
    qryDados->setObjectName(QStringLiteral("qryDados"));

    auto* form = new QFormLayout(tbsPrincipal);
    EdtSgEstado = new QLineEdit(tbsPrincipal);
    EdtSgEstado->setObjectName(QStringLiteral("EdtSgEstado"));
    EdtSgEstado->setMaxLength(2);
    EdtSgEstado->setToolTip(QStringLiteral("UF"));
    form->addRow(QStringLiteral("UF"), EdtSgEstado);
    EdtNmEstado = new QLineEdit(tbsPrincipal);
    EdtNmEstado->setObjectName(QStringLiteral("EdtNmEstado"));
    EdtNmEstado->setMaxLength(100);
    EdtNmEstado->setToolTip(QStringLiteral("Estado"));
    form->addRow(QStringLiteral("Estado"), EdtNmEstado);
    edtICMSEstado = new TFloatEdt(tbsPrincipal);
    edtICMSEstado->setObjectName(QStringLiteral("edtICMSEstado"));
    edtICMSEstado->setToolTip(QStringLiteral("Alíquota ICMS (%)"));
    form->addRow(QStringLiteral("Alíquota ICMS (%)"), edtICMSEstado);

    tbsAliquota = new QWidget;
    tbsAliquota->setObjectName(QStringLiteral("tbsAliquota"));
    pgcDados->addTab(tbsAliquota, QStringLiteral("Aliquota ICMS"));
    auto* lay = new QVBoxLayout(tbsAliquota);
    auto* linha = new QGridLayout;
    linha->addWidget(new QLabel(QStringLiteral("UF Destino"), tbsAliquota), 0, 0);
    linha->addWidget(new QLabel(QStringLiteral("Origem da Mercadoria"), tbsAliquota), 0, 1);
    linha->addWidget(new QLabel(QStringLiteral("Alíquota (%)"), tbsAliquota), 0, 2);
    cmbUF = new QComboBox(tbsAliquota);
    cmbUF->setObjectName(QStringLiteral("cmbUF"));
    cmbOrigem = new QComboBox(tbsAliquota);
    cmbOrigem->setObjectName(QStringLiteral("cmbOrigem"));
    fedtAliqICMS = new TFloatEdt(tbsAliquota);
    fedtAliqICMS->setObjectName(QStringLiteral("fedtAliqICMS"));
    btnAdicionar = new QPushButton(QStringLiteral("Adicionar"), tbsAliquota);
    btnAdicionar->setObjectName(QStringLiteral("btnAdicionar"));
    btnAdicionar->setAutoDefault(false);
    linha->addWidget(cmbUF, 1, 0);
    linha->addWidget(cmbOrigem, 1, 1);
    linha->addWidget(fedtAliqICMS, 1, 2);
    linha->addWidget(btnAdicionar, 1, 3);
    linha->setColumnStretch(1, 1);
    lay->addLayout(linha);
    lsvAliq = new QTreeWidget(tbsAliquota);
    lsvAliq->setObjectName(QStringLiteral("lsvAliq"));
    lsvAliq->setRootIsDecorated(false);
    lsvAliq->setSelectionBehavior(QAbstractItemView::SelectRows);
    lsvAliq->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lsvAliq->setHeaderLabels({QStringLiteral("UF Destino"), QStringLiteral("Alíquota (%)"), QStringLiteral("Origem da Mercadoria")});
    lsvAliq->header()->resizeSection(0, 80);
    lsvAliq->header()->resizeSection(1, 90);
    lay->addWidget(lsvAliq, 1);
    lsvAliq->installEventFilter(this);

    connect(btnAdicionar, &QPushButton::clicked, this, [this] { Evento([this] { btnAdicionarClick(); }); });
    resize(640, 460);
}

void TfrmCadEstado::MontaQry(bool PreencherCampos) {
    MontaLista(QStringLiteral("SELECT E.idEstado, E.sgEstado, E.nmEstado, E.aliqICMS FROM tbgEstado E"),
               QStringLiteral("E.idEstado"), QStringLiteral("E.nmEstado"), PreencherCampos);
}

void TfrmCadEstado::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(QStringLiteral("sgEstado"), QStringLiteral("SG"), 50, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("nmEstado"), QStringLiteral("Estado"), 150, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("aliqICMS"), QStringLiteral("Aliq. ICMS(%)"), 80, taRightJustify, dbg, 1);
}

void TfrmCadEstado::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idEstado")).Value = ChaveID;
    SPU.ParamByName(QStringLiteral("@sgEstado")).Value = EdtSgEstado->text().trimmed();
    SPU.ParamByName(QStringLiteral("@nmEstado")).Value = EdtNmEstado->text().trimmed();
    SPU.ParamByName(QStringLiteral("@aliqICMS")).Value = edtICMSEstado->Valor();
}

void TfrmCadEstado::SetDelete() { SPD.ParamByName(QStringLiteral("@idEstado")).Value = ChaveID; }

void TfrmCadEstado::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idEstado")).AsInteger();
    EdtSgEstado->setText(QRY->FieldByName(QStringLiteral("sgEstado")).AsString().trimmed());
    EdtNmEstado->setText(QRY->FieldByName(QStringLiteral("nmEstado")).AsString().trimmed());
    edtICMSEstado->setValor(QRY->FieldByName(QStringLiteral("aliqICMS")).AsFloat());

    qryDados->Close();
    qryDados->SQL.setText(QStringLiteral("SELECT idEstado, sgEstado FROM tbgEstado ORDER BY sgEstado"));
    qryDados->Parameters.Clear();
    Local->AbreConexao(*qryDados);
    Local->MontaComboBox(QStringLiteral("- UF -"), QStringLiteral("idEstado"), QStringLiteral("sgEstado"), cmbUF, qryDados);
    qryDados->Close();
    qryDados->SQL.setText(QStringLiteral("SELECT idOrigemMercadoria, ") +
                       DM->ADOConnection1->dialect().castText(QStringLiteral("cdOrigemMercadoria")) +
                       QStringLiteral(" || ' - ' || dsOrigemMercadoria AS dsOrigem FROM fisOrigemMercadoria ORDER BY dsOrigemMercadoria"));
    Local->AbreConexao(*qryDados);
    Local->MontaComboBox(QStringLiteral("- ORIGEM DA MERCADORIA -"), QStringLiteral("idOrigemMercadoria"),
                         QStringLiteral("dsOrigem"), cmbOrigem, qryDados);
    qryDados->Close();
    MontaAliquotas();
}

void TfrmCadEstado::MontaAliquotas() {
    lsvAliq->clear();
    qryDados->Close();
    qryDados->SQL.setText(QStringLiteral(
        "SELECT A.idAliquotaICMS, D.sgEstado, A.aliqICMS, ") +
        DM->ADOConnection1->dialect().castText(QStringLiteral("O.cdOrigemMercadoria")) +
        QStringLiteral(" || ' - ' || O.dsOrigemMercadoria AS dsOrigem "
                       "FROM fisAliquotaICMS A "
                       "INNER JOIN tbgEstado D ON D.idEstado = A.idUFDestino "
                       "INNER JOIN fisOrigemMercadoria O ON O.idOrigemMercadoria = A.idOrigemMercadoria "
                       "WHERE A.idUFOrigem = :idEstado "
                       "ORDER BY D.sgEstado, O.cdOrigemMercadoria"));
    qryDados->Parameters.Clear();
    qryDados->ParamByName(QStringLiteral("idEstado")).Value = ChaveID;
    Local->AbreConexao(*qryDados);
    for (qryDados->First(); !qryDados->Eof(); qryDados->Next()) {
        auto* item = new QTreeWidgetItem(lsvAliq);
        item->setText(0, qryDados->FieldByName(QStringLiteral("sgEstado")).AsString().trimmed());
        item->setText(1, textoAliquota(qryDados->FieldByName(QStringLiteral("aliqICMS")).AsFloat()));
        item->setText(2, qryDados->FieldByName(QStringLiteral("dsOrigem")).AsString().trimmed());
        item->setData(0, Qt::UserRole, qryDados->FieldByName(QStringLiteral("idAliquotaICMS")).AsInteger());
    }
    qryDados->Close();
}

void TfrmCadEstado::Foco() {
    QLineEdit* e = Op == TOperacao::u ? static_cast<QLineEdit*>(edtICMSEstado) : EdtSgEstado;
    e->setFocus();
    e->selectAll();
}

void TfrmCadEstado::tbtIncluiClick() {
    // States are fixed data.
    Local->MSG_OK(QStringLiteral("Sem permissão para incluir"));
}

void TfrmCadEstado::tbtAlteraClick() {
    TfrmCad_SPMestreDetalhe::tbtAlteraClick();
    if (Op != TOperacao::u) return;
    EdtSgEstado->setEnabled(false);
    EdtNmEstado->setEnabled(false);
    Foco();
}

void TfrmCadEstado::tbtGravaClick() {
    if (Op == TOperacao::i || Op == TOperacao::u) {
        if (EdtSgEstado->text().trimmed().isEmpty()) {
            Local->MSG_OK(QStringLiteral("Informe a Sigla do Estado"), true);
            EdtSgEstado->setFocus();
            return;
        }
        if (EdtNmEstado->text().trimmed().isEmpty()) {
            Local->MSG_OK(QStringLiteral("Informe o Nome do Estado"), true);
            EdtNmEstado->setFocus();
            return;
        }
        if (!(edtICMSEstado->Valor() > 0)) {
            Local->MSG_OK(QStringLiteral("Informe a Aliquota do ICMS do Estado"), true);
            edtICMSEstado->setFocus();
            return;
        }
    }
    TfrmCad_SPMestreDetalhe::tbtGravaClick();
}

void TfrmCadEstado::btnAdicionarClick() {
    if (cmbUF->currentIndex() <= 0) {
        Local->MSG_OK(QStringLiteral("Informe a UF de destino!"));
        cmbUF->setFocus();
        return;
    }
    if (cmbOrigem->currentIndex() <= 0) {
        Local->MSG_OK(QStringLiteral("Informe a origem da mercadoria!"));
        cmbOrigem->setFocus();
        return;
    }
    if (!(fedtAliqICMS->Valor() > 0)) {
        Local->MSG_OK(QStringLiteral("Informe a alíquota do ICMS!"));
        fedtAliqICMS->setFocus();
        return;
    }
    SPIfisAliquotaICMS.Parameters.Clear();
    SPIfisAliquotaICMS.ParamByName(QStringLiteral("@idAliquotaICMS")).Direction = db::ParamDirection::InputOutput;
    SPIfisAliquotaICMS.ParamByName(QStringLiteral("@idUFOrigem")).Value = ChaveID;
    SPIfisAliquotaICMS.ParamByName(QStringLiteral("@idUFDestino")).Value = TGeral::ChaveComboBox(cmbUF);
    SPIfisAliquotaICMS.ParamByName(QStringLiteral("@idOrigemMercadoria")).Value = TGeral::ChaveComboBox(cmbOrigem);
    SPIfisAliquotaICMS.ParamByName(QStringLiteral("@aliqICMS")).Value = TGeral::RetornaNulo(fedtAliqICMS->Valor());
    SPIfisAliquotaICMS.ExecProc();
    // One rate per destination and origin of goods: a second one is refused.
    if (Falhou(SPIfisAliquotaICMS.Retorno())) {
        Local->MSG_OK(QStringLiteral("Já existe uma alíquota para esta UF de destino e origem da mercadoria!"), true);
        cmbUF->setFocus();
        return;
    }
    cmbUF->setCurrentIndex(0);
    cmbOrigem->setCurrentIndex(0);
    fedtAliqICMS->Clear();
    MontaAliquotas();
}

void TfrmCadEstado::lsvAliqKeyDown(QKeyEvent* e) {
    if (e->key() != Qt::Key_Delete) return;
    e->accept();
    QTreeWidgetItem* item = lsvAliq->currentItem();
    if (!item || !item->isSelected()) {
        Local->MSG_OK(QStringLiteral("Nenhum registro selecionado!"));
        return;
    }
    if (Local->MSG_SIM_NAO(QStringLiteral("Tem certeza que deseja remover ?")) != mrYes) return;
    SPDfisAliquotaICMS.Parameters.Clear();
    SPDfisAliquotaICMS.ParamByName(QStringLiteral("@idAliquotaICMS")).Value = item->data(0, Qt::UserRole).toInt();
    SPDfisAliquotaICMS.ExecProc();
    MontaAliquotas();
}

bool TfrmCadEstado::eventFilter(QObject* watched, QEvent* e) {
    if (watched == lsvAliq && e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() == Qt::Key_Delete) {
            Evento([this, ke] { lsvAliqKeyDown(ke); });
            return true;
        }
    }
    return TfrmCad_SPMestreDetalhe::eventFilter(watched, e);
}
