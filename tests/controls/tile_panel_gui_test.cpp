// The tile panel: tile markup, colours, rendering, clicks and reordering by
// dragging with the mouse.
#include <gtest/gtest.h>

#include <QTest>

#include "controls/windows/tile_panel.h"
#include "panel_test_app.h"

namespace ht {
namespace {

TEST(MetroItem, TileMarkupIsExact) {
  // The badge text "7" goes into the info block, image 3 becomes the img source, and the colour
  // gets the prefix e0 in front of its six digits. The last argument is put in as markup, not
  // escaped.
  THtMetroItem a(u"t1", u"Caption", u"Desc", u"7", 3, 0x1BA1E2, u"<i>x</i>");
  EXPECT_EQ(a.AsHTML(180, 120),
            u"<a id=\"t1\" href=\"1\" class=\"panel\" style=\"background-color: #e01BA1E2; "
            u"width: 180px; height: 120px;\"><div class=\"info\">7</div><table style=\"width: "
            u"100%\"><tr><td style=\"vertical-align: top\"><img src=\"3\"/></td><td><div "
            u"class=\"paneltitle\">Caption</div><div class=\"desc\">Desc</div></td></tr></"
            u"table><i>x</i></a>");
  // A caption of 21 characters makes the tile double width: 2 * 180 + 10 = 370. The image index -1
  // leaves out the img element.
  THtMetroItem wide(u"w", u"123456789012345678901", u"", u"", -1, 0);
  const String h = wide.AsHTML(180, 120);
  EXPECT_NE(h.find(u"width: 370px;"), String::npos);
  EXPECT_EQ(h.find(u"<img"), String::npos);
  // A description of 51 characters does the same: 2 * 100 + 10 = 210, with the height unchanged.
  THtMetroItem longDesc(u"d", u"c", String(51, u'x'), u"", -1, 0);
  EXPECT_NE(longDesc.AsHTML(100, 50).find(u"width: 210px; height: 50px;"), String::npos);
  // 20 and 50 characters are the longest texts that still fit a single tile.
  THtMetroItem edge(u"e", String(20, u'c'), String(50, u'd'), u"", -1, 0);
  EXPECT_NE(edge.AsHTML(180, 120).find(u"width: 180px;"), String::npos);
}

TEST(MetroItem, ColoursLoseAlphaOrComeFromThePalette) {
  THtMetroList l;
  const struct {
    uint32_t Color;
    int32_t Image;
    // A colour other than 0 loses its top byte and the image does not matter: 0x80000001 becomes
    // 1. With colour 0 the image index picks the colour, and indexes that are negative or large
    // must give one too: -5 and 11 both lead to 0xA4C400.
    uint32_t Want;
  } cases[] = {{0xFF123456u, 0, 0x123456}, {0, 13, 0x1BA1E2}, {0, -5, 0xA4C400},
               {0, 10, 0xB81B6C},          {0, 11, 0xA4C400}, {0x80000001u, 4, 0x000001}};
  for (const auto& c : cases) {
    THtMetroItem* i = l.AddItem(new THtMetroItem(u"x", u"", u"", u"", c.Image, c.Color));
    EXPECT_EQ(i->Color, c.Want) << c.Image;
  }
  // All six items have the id "x", so this also shows that the first one is found. The next line
  // shows that case counts.
  EXPECT_EQ(l.FindItem(u"x"), l.GetItem(0));
  EXPECT_EQ(l.FindItem(u"X"), nullptr);
}

struct Tiles : testing::Test {
  httest::TPanelConfig C;
  std::unique_ptr<THtMetroPanel> P;
  // Makes a panel with N tiles, ids t0, t1 and so on. The grab at the end paints the viewport at
  // once, so that a test can ask for positions without waiting for the event loop.
  void Make(int N, int Width = 1000) {
    P = std::make_unique<THtMetroPanel>(nullptr, &C.Config);
    P->resize(Width, 500);
    P->Caption = u"Tiles";
    for (int i = 0; i < N; ++i)
      P->Items.AddItem(new THtMetroItem(u"t" + IntToStr(i), u"c" + IntToStr(i), u"", u"", i, 0));
    P->show();
    P->Render();
    P->viewport()->grab();
  }
  // The middle of an element as it is laid out now. After a move or a new rendering it must be
  // asked for again, and the id must exist, since the element is used without a check.
  QPoint Centre(StringView Id) {
    TElement* e = P->Doc()->GetElementbyId(Id);
    const TRectF r = e->GetBoundingClientRect();
    return QPoint(int((r.Left + r.Right) / 2), int((r.Top + r.Bottom) / 2));
  }
  // Reads the item list, not the document; the drag test compares the two separately.
  std::vector<String> Order() {
    std::vector<String> r;
    for (int i = 0; i < P->Items.Count(); ++i) r.push_back(P->Items.GetItem(i)->Id);
    return r;
  }
  // Presses at From, moves in eight even steps and releases at To; a drag of 80 pixels moves by 10
  // at a time. The last step lands exactly on To.
  void Drag(QPoint From, QPoint To) {
    QWidget* v = P->viewport();
    QTest::mousePress(v, Qt::LeftButton, {}, From);
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) {
      const QPoint p = From + (To - From) * i / steps;
      // A move has no button of its own, hence NoButton, but the left one is given as held down,
      // as in a real drag.
      QMouseEvent m(QEvent::MouseMove, p, v->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                    Qt::NoModifier);
      QApplication::sendEvent(v, &m);
    }
    QTest::mouseRelease(v, Qt::LeftButton, {}, To);
  }
};

TEST_F(Tiles, RenderIsExact) {
  Make(0);
  P->CloseButtonIndex = 4;
  P->Items.AddItem(new THtMetroItem(u"a", u"A", u"", u"", -1, 0x112233));
  // The tile was added after Make had rendered, so the panel has to render again to show it.
  P->Render();
  EXPECT_EQ(P->HTML().Text(),
            u"<body width=\"100%\" height=\"100%\"><div class=\"main\"><div "
            u"style=\"float:right; width: 70px\"><a id=\"close\"><img src=\"4\"/></a></div><div "
            u"class=\"title\">Tiles</div>" +
                P->Items.GetItem(0)->AsHTML(180, 120) + u"</div></body>\r\n");
  // With -1 the close link disappears from the markup. No Render is called here: SetItemWidth must
  // bring the text up to date by itself.
  P->CloseButtonIndex = -1;
  P->SetItemWidth(100);
  EXPECT_EQ(P->HTML().Text().find(u"close"), String::npos);
  EXPECT_NE(P->HTML().Text().find(u"width: 100px;"), String::npos);
  EXPECT_EQ(P->Styles().Count(), 14);
  EXPECT_EQ(P->Styles().Lines()[5],
            u".panel { display: inline-block; draggable:true; margin: 2 2 2 2;");
}

TEST_F(Tiles, DraggingTheThirdBehindTheFifthMovesIt) {
  Make(5, 2000);
  std::vector<std::tuple<THtMetroItem*, int, int>> moved;
  P->OnItemMoved = [&](THtMetroPanel*, THtMetroItem* I, int32_t O, int32_t N) {
    moved.emplace_back(I, O, N);
  };
  const QPoint from = Centre(u"t2"), fifth = Centre(u"t4");
  // A tile is 180 wide, so 60 to the right of the centre is still inside the fifth tile, in its
  // right half. That drops the third tile behind it.
  Drag(from, fifth + QPoint(60, 0));
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(std::get<0>(moved[0])->Id, u"t2");
  EXPECT_EQ(std::get<1>(moved[0]), 2);
  // The new index counts in the finished list: the tile goes from 2 to 4, the last place of five,
  // not to 5.
  EXPECT_EQ(std::get<2>(moved[0]), 4);
  EXPECT_EQ(Order(), (std::vector<String>{u"t0", u"t1", u"t3", u"t4", u"t2"}));
  EXPECT_EQ(P->Doc()->DragElement, nullptr);
  // The document shows the new order.
  TElement* last = P->Doc()->GetElementbyId(u"t4")->Next();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->GetAttribute(u"id"), u"t2");
  // Back before the first: the list and the document agree.
  moved.clear();
  // Both centres are asked for again, because the first drag has moved the tiles. 60 to the left
  // of the centre is the left half, which drops the tile before the target.
  Drag(Centre(u"t2"), Centre(u"t0") - QPoint(60, 0));
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(std::get<1>(moved[0]), 4);
  EXPECT_EQ(std::get<2>(moved[0]), 0);
  EXPECT_EQ(Order(), (std::vector<String>{u"t2", u"t0", u"t1", u"t3", u"t4"}));
}

TEST_F(Tiles, ADropOnItselfOnlyEndsTheDrag) {
  Make(3, 2000);
  int moves = 0, clicks = 0;
  P->OnItemMoved = [&](THtMetroPanel*, THtMetroItem*, int32_t, int32_t) { ++moves; };
  P->OnItemClick = [&](THtMetroItem*) { ++clicks; };
  const QPoint c = Centre(u"t1");
  // 20 pixels from the centre is still the same tile, so the drag ends on its own source: no move
  // is reported and the order stays, but the drag state must be cleared all the same.
  Drag(c, c + QPoint(20, 0));
  EXPECT_EQ(moves, 0);
  EXPECT_EQ(P->Doc()->DragElement, nullptr);
  EXPECT_EQ(Order(), (std::vector<String>{u"t0", u"t1", u"t2"}));
}

TEST_F(Tiles, ClicksReachTheItemOrTheCloseButton) {
  Make(2, 2000);
  std::vector<String> clicked;
  int closes = 0;
  P->OnItemClick = [&](THtMetroItem* I) { clicked.push_back(I->Id); };
  P->OnCloseClick = [&](THtMetroPanel* S) {
    EXPECT_EQ(S, P.get());
    ++closes;
  };
  QTest::mouseClick(P->viewport(), Qt::LeftButton, {}, Centre(u"t1"));
  EXPECT_EQ(clicked, std::vector<String>{u"t1"});
  // The close button's link, as the panel reports a clicked "a".
  P->CloseButtonIndex = 0;
  // The link exists after a new rendering with an index of 0 or more; here 0 is a valid image, not
  // "none".
  P->Render();
  P->viewport()->grab();
  TElement* close = P->Doc()->GetElementbyId(u"close");
  ASSERT_TRUE(close);
  // The handler is called directly with the element instead of through a mouse click.
  P->OnUrlClick(close);
  EXPECT_EQ(closes, 1);
  // The close link must not count as a tile: the list still holds just the click on t1.
  EXPECT_EQ(clicked.size(), 1u);
}

}  // namespace
}  // namespace ht
