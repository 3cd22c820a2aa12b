#include "ufrmImportaProduto.h"
#include "ImportaProduto.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ufrmCad_SP.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

TfrmImportaProduto::TfrmImportaProduto(QWidget* parent)
    : TfrmImportacao(QStringLiteral("Caminho do Arquivo"), QStringLiteral("Arquivo de texto (*.txt *.TXT)"), parent) {
    setObjectName(QStringLiteral("frmImportaProduto"));
    setWindowTitle(QStringLiteral("Importar Produto"));
    cmbGrupo = new QComboBox(this);
    cmbGrupo->setObjectName(QStringLiteral("cmbGrupo"));
    btnGrupo = new QToolButton(this);
    btnGrupo->setObjectName(QStringLiteral("btnGrupo"));
    btnGrupo->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    chkAtualizar = new QCheckBox(QStringLiteral("Atualizar"), this);
    chkAtualizar->setObjectName(QStringLiteral("chkAtualizar"));
    auto* grupo = new QHBoxLayout;
    grupo->addWidget(cmbGrupo, 1);
    grupo->addWidget(btnGrupo);
    Opcoes->addRow(QStringLiteral("Grupo dos Produtos"), grupo);
    Opcoes->addRow(QString(), chkAtualizar);

    connect(btnGrupo, &QToolButton::clicked, this, [this] {
        Evento([this] {
            QWidget* w = nullptr;
            const QPoint origem = mapToGlobal(QPoint(25, 25));
            const int r = Local->CriaFormSP(QStringLiteral("TfrmCadGrupo"), &w, true, false, origem.x(), origem.y());
            const std::unique_ptr<QWidget> dono(w);
            if (r != mrOk) return;
            MontaGrupos();
            TGeral::LocalizaItemComboBox(cmbGrupo, static_cast<TfrmCad_SP*>(w)->ChaveID);
        });
    });
    connect(Button1, &QPushButton::clicked, this, [this] { Evento([this] { Button1Click(); }); });
}

void TfrmImportaProduto::FormShow() {
    TfrmImportacao::FormShow();
    MontaGrupos();
}

void TfrmImportaProduto::MontaGrupos() {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral("SELECT idGrupo, nmGrupo FROM tbgGrupo ORDER BY nmGrupo"));
    Local->AbreConexao(q);
    Local->MontaComboBox(QStringLiteral("- TODOS OS GRUPOS -"), QStringLiteral("idGrupo"), QStringLiteral("nmGrupo"), cmbGrupo, &q);
}

QString TfrmImportaProduto::GravaLinha(const QStringList& campos, const QString& codigo) {
    const bool atualiza = chkAtualizar->isChecked();
    db::StoredProc sp(DM->ADOConnection1, atualiza ? QStringLiteral("SPUtbgProduto_IMPORTACAO") : QStringLiteral("SPItbgProduto_IMPORTACAO"));
    sp.ParamByName(QStringLiteral("@idProduto")).Value = QVariant();
    sp.ParamByName(QStringLiteral("@cdProduto")).Value = codigo;
    sp.ParamByName(QStringLiteral("@cdReferencia")).Value = campos[3];
    if (!atualiza) {
        // Prices are read the Brazilian way whatever the machine's settings.
        const std::optional<Currency> venda = importacao::LeMoeda(campos[2]);
        const std::optional<Currency> custo = importacao::LeMoeda(campos[9]);
        const std::optional<qint64> situacao = importacao::LeInteiro(campos[10]);
        const std::optional<qint64> origem = importacao::LeInteiro(campos[11]);
        if (!venda || !custo) return QStringLiteral("preço inválido");
        if (*venda < Currency() || *custo < Currency()) return QStringLiteral("preço negativo");
        if ((!campos[10].isEmpty() && !situacao) || (!campos[11].isEmpty() && !origem)) return QStringLiteral("código fiscal inválido");
        sp.ParamByName(QStringLiteral("@dsProduto")).Value = campos[1];
        sp.ParamByName(QStringLiteral("@vlVenda")).Value = venda->toVariant();
        sp.ParamByName(QStringLiteral("@vlCusto")).Value = custo->toVariant();
        sp.ParamByName(QStringLiteral("@idGrupo")).Value = TGeral::ChaveComboBox(cmbGrupo);
        sp.ParamByName(QStringLiteral("@Material")).Value = campos[5];
        sp.ParamByName(QStringLiteral("@Origem")).Value = origem ? QVariant(*origem) : QVariant();
        sp.ParamByName(QStringLiteral("@Situacao")).Value = situacao ? QVariant(*situacao) : QVariant();
    }
    for (int tentativa = 0;; ++tentativa) {
        sp.ParamByName(QStringLiteral("@Retorno")).Value = QVariant();
        try {
            sp.ExecProc();
            if (sp.Chave() > 0) return {};
            return atualiza ? QStringLiteral("produto não cadastrado") : QStringLiteral("produto já cadastrado");
        } catch (const std::exception& e) {
            if (!TGeral::ErroNaRede(e)) return ivelo::exceptionMessage(e);
            if (tentativa > 0) throw;
            Local->ReestabeleceConexao();
        }
    }
}

void TfrmImportaProduto::Button1Click() {
    if (TGeral::ChaveComboBox(cmbGrupo) == 0) {
        Local->MSG_OK(QStringLiteral("Informe o Grupo dos Produtos!"));
        cmbGrupo->setFocus();
        return;
    }
    const QString arquivo = ArquivoInformado();
    if (arquivo.isEmpty()) return;
    qsizetype semFim = -1;
    const QStringList linhas = AbreArquivo(arquivo, &semFim);
    mmoLog->clear();
    IniciaProgresso(static_cast<int>(linhas.size()));
    importacao::Resumo resumo;
    resumo.lidas = static_cast<int>(linhas.size());
    std::optional<std::vector<qsizetype>> posicoes;
    QString cabecalho;
    QStringList rejeitadas, motivos;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QString& linha = linhas[i];
        Avanca();
        if (const auto cab = importaproduto::Cabecalho(linha)) {
            ++resumo.ignoradas;
            if (posicoes) continue; // the report repeats its titles on every page
            QString faltando;
            importaproduto::Cabecalho(linha, &faltando);
            if (!faltando.isEmpty()) {
                ProgressBar1->setValue(0);
                Local->MSG_OK(QStringLiteral("O cabeçalho do arquivo não tem a coluna \"%1\": nenhuma linha foi importada.").arg(faltando), true);
                return;
            }
            posicoes = *cab;
            cabecalho = linha;
            continue;
        }
        if (importaproduto::LinhaDePagina(linha) || linha.trimmed().isEmpty()) {
            ++resumo.ignoradas;
            continue;
        }
        // A line before any header has no columns to be cut at: rejected as it is.
        const QString marcada = posicoes ? importaproduto::Marca(linha, *posicoes) : linha;
        QString motivo;
        if (!posicoes) motivo = QStringLiteral("linha antes do cabeçalho");
        else if (const int c = importacao::CaractereInvalido(linha); c >= 0) motivo = importacao::DescreveCaractereInvalido(c);
        // Every line of the report reaches its last column: a shorter one was cut.
        else if (linha.size() <= posicoes->back())
            motivo = QStringLiteral("a linha termina antes da coluna %1: linha incompleta ou cortada").arg(importaproduto::Titulos().last());
        // Long enough, but cut inside its last column all the same.
        else if (i == semFim)
            motivo = importacao::DefeitoLinhaSemFim();
        if (motivo.isEmpty()) {
            const QStringList campos = importaproduto::Campos(marcada);
            const std::optional<QString> codigo = importaproduto::Codigo(campos[0]);
            motivo = codigo ? GravaLinha(campos, *codigo) : QStringLiteral("código \"%1\" inválido").arg(campos[0]);
        }
        if (motivo.isEmpty()) {
            ++resumo.gravadas;
        } else {
            ++resumo.comErro;
            rejeitadas << marcada;
            motivos << QStringLiteral("Linha %1: %2").arg(i + 1).arg(motivo);
        }
    }
    QStringList log;
    if (!rejeitadas.isEmpty()) {
        if (!cabecalho.isEmpty()) log << cabecalho;
        log += rejeitadas;
    }
    mmoLog->setPlainText(log.join(QLatin1Char('\n')));
    MostraMotivos(motivos);
    Conclui(resumo, log, QStringLiteral(".txt"));
}
