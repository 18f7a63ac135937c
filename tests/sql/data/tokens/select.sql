select T.price, t.qty * 2 as total, 'it''s' s
from goods t
where t.price >= 10.5 and t.name like 'A%' or t.id in (1, 2, 3)
  and x <> -1 and y = 0x1F and z between 1 and 5
order by 1 desc, t.name -- trailing note
