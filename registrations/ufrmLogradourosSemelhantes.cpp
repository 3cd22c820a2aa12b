#include "ufrmLogradourosSemelhantes.h"
#include "core/DM.h"
#include "core/Local.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmLogradourosSemelhantes::TfrmLogradourosSemelhantes(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmLogradourosSemelhantes"));
    setWindowTitle(QStringLiteral("Logradouros Semelhantes"));
    qryPrincipal = new db::Query(DM->ADOConnection1, this);
    qryPrincipal->setObjectName(QStringLiteral("qryPrincipal"));

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(
            QStringLiteral("Logradouros semelhantes ao que você está cadastrando:"), this));
    lsvLogradouros = new QTreeWidget(this);
    lsvLogradouros->setObjectName(QStringLiteral("lsvLogradouros"));
    lsvLogradouros->setRootIsDecorated(false);
    lsvLogradouros->setSelectionBehavior(QAbstractItemView::SelectRows);
    lsvLogradouros->setSelectionMode(QAbstractItemView::SingleSelection);
    lsvLogradouros->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lsvLogradouros->setHeaderLabels({QStringLiteral("Logradouro"), QStringLiteral("Bairro"),
                                     QStringLiteral("Cidade"), QStringLiteral("Estado"),
                                     QStringLiteral("UF")});
    const int larguras[] = {200, 150, 150, 150, 30};
    for (int i = 0; i < 5; ++i) lsvLogradouros->header()->resizeSection(i, larguras[i]);
    lay->addWidget(lsvLogradouros, 1);

    auto* botoes = new QGridLayout;
    btnUsarLista = new QPushButton(QStringLiteral("Usar um logradouro da lista"), this);
    btnUsarLista->setObjectName(QStringLiteral("btnUsarLista"));
    btnUsarLista->setAutoDefault(false);
    lblUsarLista = new QLabel(
            QStringLiteral("(O logradouro que você estava cadastrando será descartado)"), this);
    lblUsarLista->setObjectName(QStringLiteral("lblUsarLista"));
    btnUsarCadastrado = new QPushButton(QStringLiteral("Usar o logradouro cadastrado"), this);
    btnUsarCadastrado->setObjectName(QStringLiteral("btnUsarCadastrado"));
    btnUsarCadastrado->setAutoDefault(false);
    lblUsarCadastrado = new QLabel(
            QStringLiteral("(O logradouro que você estava cadastrando será salvo e utilizado)"),
            this);
    lblUsarCadastrado->setObjectName(QStringLiteral("lblUsarCadastrado"));
    botoes->addWidget(btnUsarLista, 0, 0);
    botoes->addWidget(lblUsarLista, 0, 1);
    botoes->addWidget(btnUsarCadastrado, 1, 0);
    botoes->addWidget(lblUsarCadastrado, 1, 1);
    botoes->setColumnStretch(1, 1);
    lay->addLayout(botoes);

    Liga(btnUsarLista, &QPushButton::clicked, [this] { btnUsarListaClick(); });
    Liga(btnUsarCadastrado, &QPushButton::clicked, [this] { btnUsarCadastradoClick(); });
    resize(720, 360);
}

QList<QPair<QString, int>> TfrmLogradourosSemelhantes::Termos(const QString& nome) {
    QStringList palavras = nome.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<QPair<QString, int>> termos;
    for (qsizetype k = palavras.size(); k >= 2; --k)
        termos.append({palavras.mid(0, k).join(QLatin1Char(' ')), static_cast<int>(k)});
    static const QStringList comuns{QStringLiteral("Rua"),      QStringLiteral("R."),
                                    QStringLiteral("Avenida"),  QStringLiteral("Av."),
                                    QStringLiteral("Travessa"), QStringLiteral("Sítio"),
                                    QStringLiteral("Sitio"),    QStringLiteral("de"),
                                    QStringLiteral("da"),       QStringLiteral("do")};
    for (const QString& comum : comuns) {
        for (qsizetype i = 0; i < palavras.size(); ++i) {
            if (palavras[i].compare(comum, Qt::CaseInsensitive) == 0) {
                palavras.removeAt(i);
                break;
            }
        }
    }
    for (const QString& p : palavras) termos.append({p, 1});
    return termos;
}

void TfrmLogradourosSemelhantes::VerificaSemelhantes() {
    lsvLogradouros->clear();
    const QList<QPair<QString, int>> termos = Termos(nmLogradouro);
    if (termos.isEmpty()) return;

    const db::Dialect& d = DM->ADOConnection1->dialect();
    // One branch per term, each with the weight of its term; the names of the
    // district, city and state are compared the way the duplicate rule does.
    const QString filtro =
            d.equalsFolded(QStringLiteral("TRIM(V.nmBairro)"), QStringLiteral("TRIM(:nmBairro)")) +
            QStringLiteral(" AND ") +
            d.equalsFolded(QStringLiteral("TRIM(V.nmCidade)"), QStringLiteral("TRIM(:nmCidade)")) +
            QStringLiteral(" AND ") +
            d.equalsFolded(QStringLiteral("TRIM(V.nmEstado)"), QStringLiteral("TRIM(:nmEstado)")) +
            QStringLiteral(" AND ") +
            d.equalsFolded(QStringLiteral("TRIM(V.sgEstado)"), QStringLiteral("TRIM(:sgEstado)"));
    QStringList ramos;
    qryPrincipal->Close();
    qryPrincipal->Parameters.Clear();
    for (int i = 0; i < termos.size(); ++i) {
        const QString p = QStringLiteral(":termo%1").arg(i);
        ramos << QStringLiteral("SELECT V.nmLogradouro, V.idLogradouro, V.nmBairro, V.nmCidade, "
                                "V.nmEstado, V.sgEstado, %1 AS peso "
                                "FROM vwEndereco V WHERE ")
                                 .arg(termos[i].second) +
                         filtro + QStringLiteral(" AND ") +
                         d.contains(QStringLiteral("V.nmLogradouro"), p);
        qryPrincipal->ParamByName(p.mid(1)).Value = termos[i].first;
    }
    qryPrincipal->SQL.setText(QStringLiteral("SELECT DISTINCT nmLogradouro, idLogradouro, "
                                             "nmBairro, nmCidade, nmEstado, sgEstado, peso "
                                             "FROM (") +
                              ramos.join(QStringLiteral(" UNION ALL ")) +
                              QStringLiteral(") T ORDER BY peso DESC, nmLogradouro, idLogradouro"));
    qryPrincipal->ParamByName(QStringLiteral("nmBairro")).Value = nmBairro;
    qryPrincipal->ParamByName(QStringLiteral("nmCidade")).Value = nmCidade;
    qryPrincipal->ParamByName(QStringLiteral("nmEstado")).Value = nmEstado;
    qryPrincipal->ParamByName(QStringLiteral("sgEstado")).Value = sgEstado;
    Local->AbreConexao(*qryPrincipal);

    QSet<int> listados;
    for (qryPrincipal->First(); !qryPrincipal->Eof(); qryPrincipal->Next()) {
        const int id = qryPrincipal->FieldByName(QStringLiteral("idLogradouro")).AsInteger();
        if (listados.contains(id)) continue;
        listados.insert(id);
        auto* item = new QTreeWidgetItem(lsvLogradouros);
        item->setText(
                0, qryPrincipal->FieldByName(QStringLiteral("nmLogradouro")).AsString().trimmed());
        item->setText(1, qryPrincipal->FieldByName(QStringLiteral("nmBairro")).AsString());
        item->setText(2, qryPrincipal->FieldByName(QStringLiteral("nmCidade")).AsString());
        item->setText(3, qryPrincipal->FieldByName(QStringLiteral("nmEstado")).AsString());
        item->setText(4, qryPrincipal->FieldByName(QStringLiteral("sgEstado")).AsString());
        item->setData(0, Qt::UserRole, id);
    }
    qryPrincipal->Close();
}

void TfrmLogradourosSemelhantes::btnUsarListaClick() {
    QTreeWidgetItem* item = lsvLogradouros->currentItem();
    if (!item || !item->isSelected()) {
        Local->MSG_OK(QStringLiteral("Selecione um logradouro na lista."), true);
        lsvLogradouros->setFocus();
        return;
    }
    idLogradouro = item->data(0, Qt::UserRole).toInt();
    setModalResult(mrYes);
}

void TfrmLogradourosSemelhantes::btnUsarCadastradoClick() {
    idLogradouro = 0;
    setModalResult(mrNo);
}
