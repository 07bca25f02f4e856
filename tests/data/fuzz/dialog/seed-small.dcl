// a comment
/* block */
base : dialog { label = "Base"; width = 30;
  : row { : edit_box { key = "name"; label = "Name:"; edit_width = 12; value = "x"; }
          : toggle { key = "t"; label = "On"; value = "1"; } }
  : list_box { key = "list"; height = 5; tabs = "4 8"; }
  ok_cancel;
}
derived : base { label = "Derived"; }
