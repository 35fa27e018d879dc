object Form1: TForm1
  object Timer1: TTimer
    object Memo1: TMemo
    end
  end
  object Memo1: TMemo
  end
end
