/*
 * Lays out a still badge logo with the product name and the translated slogan beside it. The two
 * labels share one container, so setTextVisible() can hide them together and leave the logo alone.
 */
#include "app/shell/ui/layout/BrandBlock.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/layout/AppLogo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

BrandBlock::BrandBlock(int logoSize, QWidget *parent) : QWidget(parent), m_texts(new QWidget(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new AppLogo(logoSize, AppLogo::Variant::Badge, false, this));
    auto *column = new QVBoxLayout(m_texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *name = new QLabel(QStringLiteral("QUVENDA"), m_texts);
    name->setObjectName(QStringLiteral("brandName"));
    auto *slogan = new QLabel(t(QStringLiteral("app_slogan")), m_texts);
    slogan->setObjectName(QStringLiteral("brandSlogan"));
    // This stretch and the one after the labels centre them vertically against the logo.
    column->addStretch();
    column->addWidget(name);
    column->addWidget(slogan);
    column->addStretch();
    row->addWidget(m_texts);
    // Takes up the spare width, so logo and text stay together at the row's start.
    row->addStretch();
}

void BrandBlock::setTextVisible(bool visible)
{
    m_texts->setVisible(visible);
}
